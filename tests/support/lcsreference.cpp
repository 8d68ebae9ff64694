#include "lcsreference.h"

#include "materialize/limits.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <map>

namespace patch::test {

void plainCompare(const QString& removed, const QString& added, const PlainTokenizer& tokenize, Spans& removedSpans,
                  Spans& addedSpans, std::uint64_t& cells)
{
    removedSpans.clear();
    addedSpans.clear();
    cells = 0;
    if (removed.size() > kInlineMaxChars || added.size() > kInlineMaxChars)
        return;
    const std::vector<PlainToken> ta = tokenize(removed), tb = tokenize(added);
    const std::size_t n = ta.size(), m = tb.size();
    if (n == 0 || m == 0 || n > std::size_t(kInlineMaxTokens) || m > std::size_t(kInlineMaxTokens)
        || double(std::min(n, m)) / double(std::max(n, m)) < 0.5)
        return;
    cells = n * m;
    std::map<QString, int> ids;
    std::vector<int> a, b;
    for (const PlainToken& t : tb)
        b.push_back(ids.emplace(added.mid(t.start, t.length), int(ids.size())).first->second);
    for (const PlainToken& t : ta) {
        const auto it = ids.find(removed.mid(t.start, t.length));
        a.push_back(it == ids.end() ? -1 : it->second);
    }
    const TableKept k = tableLcs(a, b);
    if (double(k.common) / double(std::max(n, m)) < 0.5)
        return;
    removedSpans = plainSpans(ta, k.a);
    addedSpans = plainSpans(tb, k.b);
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
