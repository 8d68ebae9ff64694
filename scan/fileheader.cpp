#include "scan/fileheader.h"

#include "scan/bytes.h"
#include "scan/encoding.h"

#include <QList>
#include <QRegularExpression>

namespace patch {

namespace {

const QString kDevNull = QStringLiteral("/dev/null");

bool isOctal(char c) { return c >= '0' && c <= '7'; }

QString utf8(QByteArrayView bytes) { return QString::fromUtf8(bytes); }

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// ASCII is UTF-8 whatever else it might be, and decodes byte for byte.
QString detected(QByteArrayView bytes)
{
    return isAscii(bytes) ? QString::fromLatin1(bytes) : decodeDetected(bytes.toByteArray());
}

// `token` is `prefix` followed by `path`, all of it ASCII (so decoding it
// would give exactly that text).
bool namesPath(QByteArrayView token, const char (&prefix)[3], const QString& path)
{
    return !path.isEmpty() && token.size() == path.size() + 2 && startsWithText(token, prefix)
        && isAscii(token) && QLatin1StringView(token.sliced(2)) == path;
}

// Index of the quote closing the one at index 0, stepping over escaped bytes;
// -1 when there is none.
qsizetype closingQuote(QByteArrayView bytes)
{
    for (qsizetype i = 1; i < bytes.size(); ++i) {
        if (bytes[i] == '\\')
            ++i;
        else if (bytes[i] == '"')
            return i;
    }
    return -1;
}

bool removePrefix(QString& path, const char* prefix)
{
    if (!path.startsWith(QLatin1String(prefix)))
        return false;
    path.remove(0, 2);
    return true;
}

// Trim, drop one trailing '%', trim, then a decimal number; 0 otherwise.
int percent(QByteArrayView text)
{
    QByteArrayView t = text.trimmed();
    if (t.endsWith('%'))
        t.chop(1);
    bool ok = false;
    const int value = t.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString trimmedUtf8(QByteArrayView rest) { return utf8(rest.trimmed()); }

// A file mode, trimmed. The usual ones come from static text instead of
// one small allocation per file.
QString modeText(QByteArrayView rest)
{
    const QByteArrayView mode = rest.trimmed();
    if (mode == QByteArrayView("100644"))
        return QStringLiteral("100644");
    if (mode == QByteArrayView("100755"))
        return QStringLiteral("100755");
    if (mode == QByteArrayView("120000"))
        return QStringLiteral("120000");
    if (mode == QByteArrayView("160000"))
        return QStringLiteral("160000");
    return utf8(mode);
}

// Subversion's " (revision 12)" or " (working copy)" after a path.
qsizetype subversionSuffixStart(QByteArrayView path)
{
    if (!path.trimmed().endsWith(')'))
        return -1;
    static const QRegularExpression suffix = [] {
        QRegularExpression re(QStringLiteral("\\s*\\((?:revision [0-9]+|working copy)\\)\\s*$"));
        re.optimize();
        return re;
    }();
    const QRegularExpressionMatch m = suffix.match(QString::fromLatin1(path));
    return m.hasMatch() ? m.capturedStart() : -1;
}

QByteArray joinPieces(const QList<QByteArrayView>& pieces, qsizetype from, qsizetype to)
{
    QByteArray out;
    for (qsizetype i = from; i < to; ++i) {
        if (i > from)
            out.append(" b/");
        out.append(pieces[i]);
    }
    return out;
}

GitPaths gitPathsWithoutSeparator(QByteArrayView r)
{
    GitPaths paths;
    paths.found = true;
    qsizetype split = -1;
    for (qsizetype i = r.indexOf(' '); i >= 0; i = r.indexOf(' ', i + 1)) {
        split = i;
        if (r.first(i) == r.sliced(i + 1))
            break;
    }
    if (split < 0) {
        paths.oldPath = paths.newPath = pathToken(r);
    } else {
        paths.oldPath = pathToken(r.first(split));
        paths.newPath = pathToken(r.sliced(split + 1));
    }
    return paths;
}

GitPaths gitPathsAtSeparator(QByteArrayView r)
{
    QList<QByteArrayView> pieces;
    qsizetype from = 0;
    for (qsizetype at = r.indexOf(" b/"); at >= 0; at = r.indexOf(" b/", from)) {
        pieces.append(r.sliced(from, at - from));
        from = at + 3;
    }
    pieces.append(r.sliced(from));

    GitPaths paths;
    paths.found = true;
    paths.prefixesRemoved = true;
    const auto withoutA = [](QByteArray left) {
        if (left.startsWith("a/"))
            left.remove(0, 2);
        return left;
    };
    for (qsizetype k = 1; k < pieces.size(); ++k) {
        const QByteArray left = withoutA(joinPieces(pieces, 0, k));
        const QByteArray right = joinPieces(pieces, k, pieces.size());
        if (!left.isEmpty() && left == right) {
            paths.oldPath = pathToken(left);
            paths.newPath = pathToken(right);
            return paths;
        }
    }
    paths.oldPath = pathToken(withoutA(pieces[0].toByteArray()));
    paths.newPath = pathToken(pieces[1]);
    return paths;
}

// Paths of any other "diff" command line: the options are dropped and the
// last two words are the paths.
void takeCommandLinePaths(FileBuilder& b, QByteArrayView line)
{
    QByteArrayView r = line.sliced(5).trimmed();
    while (r.startsWith('-')) {
        const qsizetype space = r.indexOf(' ');
        if (space < 0)
            return;
        r = r.sliced(space + 1).trimmed();
    }
    const qsizetype p = r.lastIndexOf(' ');
    if (p >= 0) {
        const QByteArrayView newToken = r.sliced(p + 1);
        const QByteArrayView before = r.first(p);
        const QByteArrayView oldToken = before.sliced(before.lastIndexOf(' ') + 1);
        if (!oldToken.isEmpty() && !newToken.isEmpty())
            setPaths(b, detected(oldToken), detected(newToken));
    } else if (!r.isEmpty()) {
        setPaths(b, detected(r), detected(r));
    }
}

}  // namespace

QByteArray unquoteC(QByteArrayView bytes)
{
    if (bytes.size() > 1 && bytes.startsWith('"') && bytes.endsWith('"'))
        bytes = bytes.sliced(1, bytes.size() - 2);
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\\' || i + 1 >= bytes.size()) {
            out.append(c);
            continue;
        }
        const char e = bytes[++i];
        if (isOctal(e)) {
            int value = 0;
            int digits = 0;
            while (digits < 3 && i < bytes.size() && isOctal(bytes[i])) {
                value = value * 8 + (bytes[i] - '0');
                ++i;
                ++digits;
            }
            --i;
            out.append(static_cast<char>(value & 0xFF));
            continue;
        }
        switch (e) {
        case 'n': out.append('\n'); break;
        case 'r': out.append('\r'); break;
        case 't': out.append('\t'); break;
        case 'a': out.append('\a'); break;
        case 'b': out.append('\b'); break;
        case 'f': out.append('\f'); break;
        case 'v': out.append('\v'); break;
        default: out.append(e); break;
        }
    }
    return out;
}

QString pathToken(QByteArrayView bytes)
{
    if (!bytes.startsWith('"'))
        return detected(bytes);
    const qsizetype close = closingQuote(bytes);
    const QByteArrayView quoted = close >= 0 ? bytes.first(close + 1) : bytes.sliced(1);
    return utf8(unquoteC(quoted));
}

// The path part of a "--- " or "+++ " line: before a tab, or before a
// Subversion suffix.
QByteArrayView pairLineToken(QByteArrayView line)
{
    QByteArrayView r = line.sliced(4);
    const qsizetype tab = r.indexOf('\t');
    if (tab >= 0)
        return r.first(tab);
    const qsizetype suffix = subversionSuffixStart(r);
    return suffix >= 0 ? r.first(suffix) : r;
}

QString pathFromPairLine(QByteArrayView line)
{
    return pathToken(pairLineToken(line));
}

QString pathAfterTwoWords(QByteArrayView line)
{
    const qsizetype first = line.indexOf(' ');
    const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
    return second < 0 ? QString() : pathToken(line.sliced(second + 1));
}

GitPaths parseGitPaths(QByteArrayView r)
{
    if (r.startsWith('"')) {
        GitPaths paths;
        const qsizetype close = closingQuote(r);
        if (close < 0)
            return paths;
        paths.found = true;
        paths.prefixesRemoved = true;
        paths.oldPath = utf8(unquoteC(r.first(close + 1)));
        paths.newPath = utf8(unquoteC(r.sliced(close + 1).trimmed()));
        removePrefix(paths.oldPath, "a/");
        removePrefix(paths.newPath, "b/");
        return paths;
    }
    return r.contains(" b/") ? gitPathsAtSeparator(r) : gitPathsWithoutSeparator(r);
}

void startFile(FileBuilder& b, std::int64_t offset)
{
    b = FileBuilder();
    b.file.sectionStart = offset;
}

void openFileHeader(FileBuilder& b, QByteArrayView line, std::int64_t offset)
{
    startFile(b, offset);
    if (line.startsWith("diff --git ")) {
        const GitPaths paths = parseGitPaths(line.sliced(11));
        if (paths.found && !paths.oldPath.isEmpty())
            setPaths(b, paths.oldPath, paths.newPath, !paths.prefixesRemoved);
    } else if (line.startsWith("Index: ")) {
        const QString path = detected(line.sliced(7));
        setPaths(b, path, path);
    } else {
        takeCommandLinePaths(b, line);
    }
}

void setPaths(FileBuilder& b, QString oldPath, QString newPath, bool removePrefixes)
{
    if (oldPath == kDevNull)
        oldPath.clear();
    if (newPath == kDevNull)
        newPath.clear();
    if (removePrefixes) {
        if (oldPath.isEmpty()) {
            removePrefix(newPath, "b/");
        } else if (newPath.isEmpty()) {
            removePrefix(oldPath, "a/");
        } else if (oldPath.startsWith(QLatin1String("a/"))
                   && (newPath.startsWith(QLatin1String("b/")) || newPath.startsWith(QLatin1String("a/")))) {
            oldPath.remove(0, 2);
            newPath.remove(0, 2);
        }
    }
    // Equal paths share one string: a large patch holds many of them.
    if (newPath == oldPath)
        newPath = oldPath;
    DiffFile& f = b.file;
    f.oldPath = oldPath;
    f.newPath = newPath;
    f.displayPath = newPath.isEmpty() ? oldPath : newPath;
    if (oldPath.isEmpty() && !newPath.isEmpty())
        f.status = FileStatus::Added;
    else if (!oldPath.isEmpty() && newPath.isEmpty())
        f.status = FileStatus::Deleted;
    else if (f.status == FileStatus::Unknown)
        f.status = FileStatus::Modified;
    b.pathsKnown = true;
}

void pathsFromPair(FileBuilder& b, QByteArrayView minusLine, QByteArrayView plusLine)
{
    const QByteArrayView oldToken = pairLineToken(minusLine);
    const QByteArrayView newToken = pairLineToken(plusLine);
    DiffFile& f = b.file;
    // Git's pair names the paths of its "diff --git" line again. When it
    // does, byte for byte and in ASCII, assigning them would change nothing
    // but the display path and an unknown status, so they are not decoded
    // a second time.
    if (b.pathsKnown && namesPath(oldToken, "a/", f.oldPath) && namesPath(newToken, "b/", f.newPath)) {
        f.displayPath = f.newPath;
        if (f.status == FileStatus::Unknown)
            f.status = FileStatus::Modified;
        return;
    }
    setPaths(b, pathToken(oldToken), pathToken(newToken));
}

bool applyExtendedHeader(FileBuilder& b, QByteArrayView line)
{
    // Each line of the table needs its own first byte, so the switch keeps
    // the table's order among the lines that could both match.
    DiffFile& f = b.file;
    switch (line.isEmpty() ? '\0' : line.front()) {
    case 'r':
        if (startsWithText(line, "rename from ")) {
            f.oldPath = pathAfterTwoWords(line);
            f.displayPath = f.oldPath;
        } else if (startsWithText(line, "rename to ")) {
            f.newPath = pathAfterTwoWords(line);
            f.displayPath = f.newPath;
        } else {
            return false;
        }
        f.status = FileStatus::Renamed;
        b.pathsKnown = true;
        return true;
    case 's':
        if (!startsWithText(line, "similarity index "))
            return false;
        f.similarity = percent(line.sliced(17));
        return true;
    case 'd':
        if (startsWithText(line, "dissimilarity index ")) {
            const int d = percent(line.sliced(20));
            if (d > 0 && f.similarity < 0)
                f.similarity = 100 - d;
        } else if (startsWithText(line, "deleted file mode ")) {
            f.oldMode = modeText(line.sliced(18));
            f.status = FileStatus::Deleted;
        } else {
            return false;
        }
        return true;
    case 'n':
        if (startsWithText(line, "new file mode ")) {
            f.newMode = modeText(line.sliced(14));
            f.status = FileStatus::Added;
        } else if (startsWithText(line, "new mode ")) {
            f.newMode = modeText(line.sliced(9));
        } else {
            return false;
        }
        return true;
    case 'o':
        if (!startsWithText(line, "old mode "))
            return false;
        f.oldMode = modeText(line.sliced(9));
        return true;
    case 'i':
        if (!startsWithText(line, "index "))
            return false;
        // Any other blob line has nothing to take.
        if (line.contains(" 120000"))
            f.symlink = true;
        return true;
    case 'c':
        if (!startsWithText(line, "copy from ") && !startsWithText(line, "copy to "))
            return false;
        f.status = FileStatus::Unsupported;
        return true;
    case 'U':
    case 'T':
        if (!startsWithText(line, "Unmerged ") && !startsWithText(line, "Type change"))
            return false;
        f.status = FileStatus::Unsupported;
        return true;
    case 'B':
    case 'G':
        if (!startsWithText(line, "Binary files ") && line != QByteArrayView("GIT binary patch"))
            return false;
        f.binary = true;
        return true;
    case 'S':
        if (startsWithText(line, "Subproject commit ")) {
            SmallText& target = f.newSubmoduleCommit.isEmpty() ? f.newSubmoduleCommit : f.oldSubmoduleCommit;
            target = trimmedUtf8(line.sliced(18));
            return true;
        }
        return false;
    default:
        return false;
    }
}

void applyKindRules(DiffFile& f)
{
    if (f.displayPath.isEmpty())
        f.displayPath = f.newPath.isEmpty() ? f.oldPath : f.newPath;
    const QString& mode = f.newMode.isEmpty() ? f.oldMode : f.newMode;
    if (!mode.isEmpty())
        f.symlink = mode == QLatin1String("120000");
    if (!f.oldMode.isEmpty() && !f.newMode.isEmpty() && f.oldMode.left(3) != f.newMode.left(3))
        f.status = FileStatus::Unsupported;
}

}  // namespace patch
