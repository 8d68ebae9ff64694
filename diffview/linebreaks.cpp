#include "diffview/linebreaks.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace patch::ui {

namespace {

bool isPlainAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The units of [from, to) where a grapheme cluster starts, `from` first.
std::vector<int> clusterStarts(QStringView text, int from, int to)
{
    std::vector<int> starts;
    const QStringView word = text.sliced(from, to - from);
    if (isPlainAscii(word)) {
        for (int i = from; i < to; ++i)
            starts.push_back(i);
        return starts;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word.data(), word.size());
    for (qsizetype p = 0; p >= 0 && p < word.size(); p = finder.toNextBoundary())
        starts.push_back(from + static_cast<int>(p));
    return starts;
}

}  // namespace

std::vector<int> lineBreakOpportunities(QStringView text)
{
    const int n = static_cast<int>(text.size());
    std::vector<int> at;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.data(), n);
    for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary())
        at.push_back(static_cast<int>(p));
    for (int i = 0; i < n; ++i) {
        if (text[i].unicode() == kMarkStandIn) {
            at.push_back(i);
            at.push_back(i + 1);
        }
    }
    at.push_back(n);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    if (!at.empty() && at.front() == 0)
        at.erase(at.begin());
    return at;
}

WrappedLines wrapLines(QStringView text, const std::vector<double>& advances, const std::vector<int>& opportunities,
                       double maxWidth)
{
    WrappedLines lines;
    const int n = static_cast<int>(text.size());
    Q_ASSERT(advances.size() == static_cast<std::size_t>(n));
    double x = 0;
    auto newLine = [&](int at) {
        lines.starts.append(at);
        x = 0;
    };
    auto width = [&](int from, int to) {
        double w = 0;
        for (int i = from; i < to; ++i)
            w += advances[static_cast<std::size_t>(i)];
        return w;
    };
    int wordStart = 0;
    for (const int next : opportunities) {
        // The word's body, then the white space that hangs after it.
        int bodyEnd = next;
        while (bodyEnd > wordStart && text[bodyEnd - 1].isSpace())
            --bodyEnd;
        const double body = width(wordStart, bodyEnd);
        if (x > 0 && x + body > maxWidth)
            newLine(wordStart);
        if (x + body <= maxWidth) {
            x += body;
        } else {
            // Wider than a line: as many clusters on each line as fit.
            const std::vector<int> starts = clusterStarts(text, wordStart, bodyEnd);
            for (std::size_t c = 0; c < starts.size(); ++c) {
                const int to = c + 1 < starts.size() ? starts[c + 1] : bodyEnd;
                const double w = width(starts[c], to);
                if (x > 0 && x + w > maxWidth)
                    newLine(starts[c]);
                x += w;
            }
        }
        x += width(bodyEnd, next);
        if (x >= maxWidth)
            newLine(next);
        wordStart = next;
    }
    // A line opened at the very end holds nothing; it is counted, not started.
    if (!lines.starts.isEmpty() && lines.starts.last() == n) {
        lines.starts.removeLast();
        lines.extraLines = 1;
    }
    lines.extraLines += static_cast<int>(lines.starts.size());
    lines.end = x;
    return lines;
}

}  // namespace patch::ui
