/*
 * Compares two lines token by token in the slow, direct way, as a yardstick for faster code.
 * plainCompare trims equal tokens from both ends, passes the remainder through size and likeness
 * gates, and fills the full table for what is left. The kept tokens then become spans, which
 * clusterSpans widens to whole graphemes. sourceLines supplies realistic text to compare.
 */
#include "lcsreference.h"

#include "materialize/limits.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <map>

namespace patch::test {

namespace {

// `spans` widened to the edges of the grapheme clusters they touch, merged
// where they come to meet.
Spans clusterSpans(const QString& text, const Spans& spans)
{
    std::vector<int> edges{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype p = finder.toNextBoundary(); p >= 0; p = finder.toNextBoundary())
        edges.push_back(static_cast<int>(p));
    Spans out;
    // With edges 0, 2, 3 (a letter with a combining mark, then another letter), a span of 1 to 2
    // becomes 0 to 2. The leading 0 in edges guarantees that a start has an edge at or before it.
    for (const auto& [start, end] : spans) {
        const int from = *std::prev(std::upper_bound(edges.begin(), edges.end(), start));
        const int to = *std::lower_bound(edges.begin(), edges.end(), end);
        if (!out.isEmpty() && from <= out.last().second)
            out.last().second = std::max(out.last().second, to);
        else
            out.append({from, to});
    }
    return out;
}

}  // namespace

void plainCompare(const QString& removed, const QString& added, const PlainTokenizer& tokenize, Spans& removedSpans,
                  Spans& addedSpans, std::uint64_t& cells)
{
    removedSpans.clear();
    addedSpans.clear();
    cells = 0;
    if (removed.size() > kInlineMaxLineChars || added.size() > kInlineMaxLineChars)
        return;
    const std::vector<PlainToken> ta = tokenize(removed), tb = tokenize(added);
    const std::size_t n = ta.size(), m = tb.size();
    auto same = [&](std::size_t i, std::size_t j) {
        return removed.mid(ta[i].start, ta[i].length) == added.mid(tb[j].start, tb[j].length);
    };
    // Equal tokens at the end, then at the start of what is left.
    std::size_t end = 0;
    while (end < std::min(n, m) && same(n - 1 - end, m - 1 - end))
        ++end;
    std::size_t start = 0;
    // Subtracting end stops a token from being matched from both sides: for "a a" against "a", the
    // end takes the single token and nothing is left for the start.
    while (start < std::min(n, m) - end && same(start, start))
        ++start;
    const std::size_t restA = n - end - start, restB = m - end - start;
    auto units = [](const std::vector<PlainToken>& t, std::size_t from, std::size_t count) {
        // An empty range must return before t[from], which may lie past the last token.
        return count == 0 ? 0 : t[from + count - 1].start + t[from + count - 1].length - t[from].start;
    };
    if (units(ta, start, restA) > kInlineMaxChars || units(tb, start, restB) > kInlineMaxChars)
        return;
    if (restA == 0 && restB == 0)
        return;
    // Token counts of 3 and 7 stop here (0.43), while 4 and 8 go on (0.5).
    if (n == 0 || m == 0 || restA > std::size_t(kInlineMaxTokens) || restB > std::size_t(kInlineMaxTokens)
        || double(std::min(n, m)) / double(std::max(n, m)) < 0.5)
        return;
    cells = restA * restB;
    std::map<QString, int> ids;
    std::vector<int> a, b;
    for (std::size_t j = start; j < start + restB; ++j)
        b.push_back(ids.emplace(added.mid(tb[j].start, tb[j].length), int(ids.size())).first->second);
    for (std::size_t i = start; i < start + restA; ++i) {
        const auto it = ids.find(removed.mid(ta[i].start, ta[i].length));
        // Tokens found only in the removed line share -1, which equals no id of the added line, so
        // the table can never match them.
        a.push_back(it == ids.end() ? -1 : it->second);
    }
    const TableKept middle = tableLcs(a, b);
    std::vector<bool> keptA(n, true), keptB(m, true);
    std::copy(middle.a.begin(), middle.a.end(), keptA.begin() + std::ptrdiff_t(start));
    std::copy(middle.b.begin(), middle.b.end(), keptB.begin() + std::ptrdiff_t(start));
    // Too little in common leaves both span lists empty, but cells keeps its value because the
    // table was filled.
    if (double(start + end + middle.common) / double(std::max(n, m)) < 0.5)
        return;
    removedSpans = clusterSpans(removed, plainSpans(ta, keptA));
    addedSpans = clusterSpans(added, plainSpans(tb, keptB));
}

QStringList sourceLines()
{
    QStringList lines;
    for (const char* folder : {"materialize", "scan", "tests/core"}) {
        QDirIterator it(QStringLiteral(QUILLMERE_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    lines.append(QString::fromUtf8(line));
        }
    }
    lines.sort();
    return lines;
}

}  // namespace patch::test
