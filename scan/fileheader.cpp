#include "scan/fileheader.h"

#include "scan/bytes.h"
#include "scan/encoding.h"
#include "scan/pathform.h"
#include "scan/producermarks.h"

#include <QRegularExpression>

namespace patch {

namespace {

const QString kDevNull = QStringLiteral("/dev/null");

bool isOctal(char c) { return c >= '0' && c <= '7'; }

QString utf8(QByteArrayView bytes) { return QString::fromUtf8(bytes); }

// ASCII is UTF-8 whatever else it might be, and decodes byte for byte.
QString detected(QByteArrayView bytes)
{
    return isAscii(bytes.data(), bytes.size()) ? QString::fromLatin1(bytes) : decodeDetected(bytes.toByteArray());
}

// `token` is `prefix` followed by `path`, all of it ASCII (so decoding it
// would give exactly that text).
bool namesPath(QByteArrayView token, const char (&prefix)[3], const QString& path)
{
    return !path.isEmpty() && token.size() == path.size() + 2 && startsWithText(token, prefix)
        && isAscii(token.data(), token.size()) && QLatin1StringView(token.sliced(2)) == path;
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
        QRegularExpression re(QStringLiteral("\\s*\\((?:revision [0-9]+|working copy|nonexistent)\\)\\s*$"));
        re.optimize();
        return re;
    }();
    const QRegularExpressionMatch m = suffix.match(QString::fromLatin1(path));
    return m.hasMatch() ? m.capturedStart() : -1;
}

// The split of `r` into two equal halves with `skip` bytes before the left
// one and `gap` bytes between them: the index where the gap starts, or -1.
// Equal halves have equal lengths, so there is one candidate at most.
qsizetype equalHalves(QByteArrayView r, qsizetype skip, qsizetype gap)
{
    const qsizetype both = r.size() - skip - gap;
    if (both <= 0 || both % 2 != 0)
        return -1;
    const qsizetype half = both / 2;
    return r.sliced(skip, half) == r.sliced(skip + half + gap) ? skip + half : -1;
}

// Paths without prefixes that hold a space: the space where both halves are
// equal; -1 when there is none.
qsizetype equalHalvesAtSpace(QByteArrayView r)
{
    const qsizetype at = equalHalves(r, 0, 1);
    return at >= 0 && r[at] == ' ' ? at : -1;
}

GitPaths gitPathsWithoutSeparator(QByteArrayView r)
{
    GitPaths paths;
    paths.found = true;
    qsizetype split = equalHalvesAtSpace(r);
    if (split < 0)
        split = r.lastIndexOf(' ');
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
    GitPaths paths;
    paths.found = true;
    // The left side loses its "a/"; the right one lost "b/" to the split.
    const qsizetype skip = r.startsWith("a/") ? 2 : 0;
    const qsizetype at = equalHalves(r, skip, 3);
    paths.oldCut = skip > 0;
    paths.newCut = true;
    if (at >= 0 && r.sliced(at).startsWith(" b/")) {
        paths.prefixesRemoved = true;
        paths.oldPath = pathToken(r.sliced(skip, at - skip));
        paths.newPath = pathToken(r.sliced(at + 3));
        return paths;
    }
    // " b/" inside a name without prefixes ("x b/y x b/y").
    if (equalHalvesAtSpace(r) >= 0)
        return gitPathsWithoutSeparator(r);
    const qsizetype first = r.indexOf(" b/");
    const qsizetype second = r.indexOf(" b/", first + 3);
    paths.prefixesRemoved = true;
    paths.oldPath = pathToken(r.sliced(skip, first - skip));
    paths.newPath = pathToken(second < 0 ? r.sliced(first + 3) : r.sliced(first + 3, second - first - 3));
    return paths;
}

// Mercurial names a revision by 12 or 40 hexadecimal digits.
bool isRevisionHash(QByteArrayView word)
{
    if (word.size() < 12 || word.size() > 40)
        return false;
    for (const char c : word) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Paths of any other "diff" command line: the options are dropped and the
// last two words are the paths.
void takeCommandLinePaths(FileBuilder& b, QByteArrayView line)
{
    // Mercurial's line names one file, as it is and without a prefix,
    // blanks and all.
    bool named = false;
    QByteArrayView r = line.sliced(5).trimmed();
    while (r.startsWith('-')) {
        const qsizetype space = r.indexOf(' ');
        if (space < 0)
            return;
        const bool revision = r.first(space) == QByteArrayView("-r");
        r = r.sliced(space + 1).trimmed();
        // Mercurial's "diff -r <hash> [-r <hash>] path": the hash is the
        // option's value, never a path.
        if (revision && isRevisionHash(r.first(qMax<qsizetype>(0, r.indexOf(' '))))) {
            r = r.sliced(r.indexOf(' ') + 1).trimmed();
            named = true;
        }
    }
    const qsizetype p = named ? -1 : r.lastIndexOf(' ');
    if (p >= 0) {
        const QByteArrayView newToken = r.sliced(p + 1);
        const QByteArrayView before = r.first(p);
        const QByteArrayView oldToken = before.sliced(before.lastIndexOf(' ') + 1);
        if (!oldToken.isEmpty() && !newToken.isEmpty())
            setPaths(b, detected(oldToken), detected(newToken));
    } else if (!r.isEmpty()) {
        setPaths(b, detected(r), detected(r));
    }
    if (named)
        b.file.pathForm |= pathform::kExact;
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
    // Quoting keeps the bytes of the name, in whatever encoding it was
    // written (GNU diff quotes Latin-1 names too).
    return detected(unquoteC(quoted));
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
        paths.oldPath = detected(unquoteC(r.first(close + 1)));
        paths.newPath = detected(unquoteC(r.sliced(close + 1).trimmed()));
        paths.oldCut = removePrefix(paths.oldPath, "a/");
        paths.newCut = removePrefix(paths.newPath, "b/");
        return paths;
    }
    return r.contains(" b/") ? gitPathsAtSeparator(r) : gitPathsWithoutSeparator(r);
}

void startFile(FileBuilder& b, std::int64_t offset)
{
    ScanOutcome* const trees = b.trees;
    b = FileBuilder();
    b.trees = trees;
    b.file.sectionStart = static_cast<std::int32_t>(offset);
    b.file.pathDepth = pathform::depthByte(pathform::kNoDepth, 0);
}

void openFileHeader(FileBuilder& b, QByteArrayView line, std::int64_t offset)
{
    startFile(b, offset);
    if (line.startsWith("diff --git ")) {
        b.gitSection = true;
        const GitPaths paths = parseGitPaths(line.sliced(11));
        if (paths.found && !paths.oldPath.isEmpty()) {
            setPaths(b, paths.oldPath, paths.newPath, !paths.prefixesRemoved);
            if (paths.prefixesRemoved) {
                std::uint8_t& form = b.file.pathForm;
                if (paths.oldCut)
                    form = (form & ~pathform::kOldCarries) | pathform::kOldCutA;
                if (paths.newCut)
                    form = (form & ~pathform::kNewCarries) | pathform::kNewCutB;
            }
        }
    } else if (line.startsWith("Index: ")) {
        const QString path = detected(line.sliced(7));
        setPaths(b, path, path);
        b.bareIndex = true;
    } else {
        takeCommandLinePaths(b, line);
    }
}

bool continueIndexSection(FileBuilder& b, QByteArrayView line)
{
    if (!b.bareIndex || !line.startsWith("diff "))
        return false;
    openFileHeader(b, line, b.file.sectionStart);
    return true;
}

bool isChangedBinaryLine(QByteArrayView line)
{
    return line.size() > 24 && startsWithText(line, "Binary file ") && line.endsWith(" has changed");
}

bool isBinaryFilesLine(QByteArrayView line)
{
    // The names lie between the two texts, which do not overlap.
    return line.size() >= 20 && startsWithText(line, "Binary files ") && line.endsWith(" differ");
}

void openBinaryFilesLine(FileBuilder& b, QByteArrayView line, std::int64_t offset)
{
    startFile(b, offset);
    b.file.binary = true;
    const QByteArrayView names = line.sliced(13).chopped(7);
    const qsizetype split = binaryNamesSplit(names);
    if (split >= 0) {
        setPaths(b, pathToken(names.first(split)), pathToken(names.sliced(split + 5)));
    } else {
        // Names that cannot be told apart: the file is named by its line.
        const QString whole = names.isEmpty() ? detected(line) : pathToken(names);
        setPaths(b, whole, whole);
    }
}

void setPaths(FileBuilder& b, QString oldPath, QString newPath, bool removePrefixes)
{
    if (oldPath == kDevNull)
        oldPath.clear();
    if (newPath == kDevNull)
        newPath.clear();
    using namespace pathform;
    // What each side loses here is recorded for the decision made once for
    // the whole patch (scan/pathstrip.h), which may take more off or give
    // it back.
    std::uint8_t form = b.gitSection ? kGit : 0;
    int cut = 0;
    int agree = b.gitSection || b.namedByLine ? -1 : agreeingDepth(oldPath, newPath, kMaxDepth);
    if (agree < 0)
        agree = kNoDepth;
    // Two trees named by their own first components: the roots of a folder
    // comparison, whichever rule takes them off. Both names are non-empty,
    // so an empty name means none was recorded, here and in the merge of
    // the pieces, and the first section that names two is the one kept.
    const qsizetype oldSlash = oldPath.indexOf(QLatin1Char('/'));
    const qsizetype newSlash = newPath.indexOf(QLatin1Char('/'));
    if (agree >= 1 && agree != kNoDepth && b.trees && b.trees->oldTree.isEmpty() && oldSlash > 0 && newSlash > 0) {
        b.trees->oldTree = oldPath.first(oldSlash);
        b.trees->newTree = newPath.first(newSlash);
    }
    if (removePrefixes) {
        if (oldPath.isEmpty()) {
            if (removePrefix(newPath, "b/"))
                form |= kNewCutB;
        } else if (newPath.isEmpty()) {
            if (removePrefix(oldPath, "a/"))
                form |= kOldCutA;
        } else if (oldPath.startsWith(QLatin1String("a/"))
                   && (newPath.startsWith(QLatin1String("b/")) || newPath.startsWith(QLatin1String("a/")))) {
            form |= kOldCutA | (newPath.startsWith(QLatin1Char('b')) ? kNewCutB : kNewCutA);
            oldPath.remove(0, 2);
            newPath.remove(0, 2);
        }
        cut = (form & (kOldCutA | kNewCutA | kNewCutB)) ? 1 : 0;
    }
    if (b.gitSection) {
        if (!oldPath.isEmpty() && !(form & kOldCutA))
            form |= kOldCarries;
        if (!newPath.isEmpty() && !(form & (kNewCutA | kNewCutB)))
            form |= kNewCarries;
    } else if (!b.namedByLine) {
        if (dropTreeNames(oldPath, newPath))
            ++cut;
    }
    b.file.pathForm = form | (b.namedByLine ? kExact : 0);
    b.file.pathDepth = depthByte(agree, cut);
    // Equal paths share one string: a large patch holds many of them.
    if (newPath == oldPath)
        newPath = oldPath;
    DiffFile& f = b.file;
    f.setPaths(oldPath, newPath, newPath.isEmpty() ? oldPath : newPath);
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
    const QByteArrayView oldRest = minusLine.sliced(4 + oldToken.size()).trimmed();
    const QByteArrayView newRest = plusLine.sliced(4 + newToken.size()).trimmed();
    b.bareIndex = false;
    b.oldEpoch = isEpochStamp(oldRest);
    b.newEpoch = isEpochStamp(newRest);
    // Subversion names the side that does not exist, with a suffix instead
    // of /dev/null.
    const bool oldMissing = oldRest == QByteArrayView("(nonexistent)") || oldRest == QByteArrayView("(revision 0)");
    const bool newMissing = newRest == QByteArrayView("(nonexistent)");
    if (b.namedByLine)
        return;
    if (oldMissing != newMissing) {
        setPaths(b, oldMissing ? QString() : pathToken(oldToken), newMissing ? QString() : pathToken(newToken));
        return;
    }
    DiffFile& f = b.file;
    // Git's pair names the paths of its "diff --git" line again. When it
    // does, byte for byte and in ASCII, assigning them would change nothing
    // but the display path and an unknown status, so they are not decoded
    // a second time.
    if (b.pathsKnown && namesPath(oldToken, "a/", f.oldPath()) && namesPath(newToken, "b/", f.newPath())) {
        f.setDisplayPath(f.newPath());
        if (f.status == FileStatus::Unknown)
            f.status = FileStatus::Modified;
        return;
    }
    setPaths(b, pathToken(oldToken), pathToken(newToken));
}

// A "rename from"/"copy from" line names a path without the section's
// prefix: a path that is that name under one first component is the same
// one as written with its prefix, and stays for the decision on prefixes.
static bool sameWithoutPrefix(const QString& stored, const QString& named, bool carries)
{
    if (stored == named)
        return true;
    const qsizetype slash = stored.size() - named.size() - 1;
    return carries && slash > 0 && stored.endsWith(named) && stored.at(slash) == QLatin1Char('/')
        && stored.indexOf(QLatin1Char('/')) == slash;
}

// The old or new path named by a rename or copy line.
static void takeNamedSide(FileBuilder& b, QByteArrayView line, bool oldSide)
{
    using namespace pathform;
    DiffFile& f = b.file;
    const QString named = pathAfterTwoWords(line);
    const QString stored = oldSide ? f.oldPath() : f.newPath();
    const bool carries = f.pathForm & (oldSide ? kOldCarries : kNewCarries);
    const QString path = sameWithoutPrefix(stored, named, carries) ? stored : named;
    if (path != stored)
        f.pathForm &= oldSide ? ~(kOldCarries | kOldCutA) : ~(kNewCarries | kNewCutA | kNewCutB);
    if (oldSide)
        f.setPaths(path, f.newPath(), path);
    else
        f.setPaths(f.oldPath(), path, path);
    b.pathsKnown = true;
}

// A block line of a git binary patch, "literal N" or "delta N" (the
// size of the block's inflated data, in decimal): the first block is the
// new contents, the second the old (git writes the reverse patch second).
// The size of a "delta" block is that of the delta, not of the contents:
// it gives none. Lines that are not exactly a keyword, one blank and
// digits are no block lines (a base85 data line never holds a blank).
static bool binaryBlockLine(FileBuilder& b, QByteArrayView line, bool literal)
{
    const QByteArrayView keyword = literal ? QByteArrayView("literal ") : QByteArrayView("delta ");
    if (b.binaryBlocks == 0 || b.binaryBlocks > 2 || !line.startsWith(keyword))
        return false;
    const QByteArrayView digits = line.sliced(keyword.size());
    // 18 digits stay below the range of a 64-bit count.
    if (digits.isEmpty() || digits.size() > 18)
        return false;
    std::int64_t size = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        size = size * 10 + (c - '0');
    }
    DiffFile& f = b.file;
    if (b.binaryBlocks == 1)
        f.setBinarySizes(f.oldBinarySize(), literal ? size : -1);
    else
        f.setBinarySizes(literal ? size : -1, f.newBinarySize());
    ++b.binaryBlocks;
    return true;
}

static bool applyHeaderRow(FileBuilder& b, QByteArrayView line)
{
    // Each line of the table needs its own first byte, so the switch keeps
    // the table's order among the lines that could both match.
    DiffFile& f = b.file;
    switch (line.isEmpty() ? '\0' : line.front()) {
    case 'r':
        if (startsWithText(line, "rename from "))
            takeNamedSide(b, line, true);
        else if (startsWithText(line, "rename to "))
            takeNamedSide(b, line, false);
        else
            return false;
        f.status = FileStatus::Renamed;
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
            return binaryBlockLine(b, line, false);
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
        // Only the mode word after the blob names tells the kind; any other
        // blob line has nothing to take.
        if (const qsizetype space = line.lastIndexOf(' ');
            space > 5 && line.sliced(space + 1) == QByteArrayView("120000"))
            f.symlink = true;
        return true;
    case 'c':
        if (startsWithText(line, "copy from ")) {
            takeNamedSide(b, line, true);
        } else if (startsWithText(line, "copy to ")) {
            takeNamedSide(b, line, false);
        } else if (line == QByteArrayView("cannot compute difference between binary files")) {
            // fossil's word for a binary file
            f.binary = true;
            return true;
        } else {
            return false;
        }
        f.status = FileStatus::Copied;
        return true;
    case 'U':
    case 'T':
        if (!startsWithText(line, "Unmerged ") && !startsWithText(line, "Type change"))
            return false;
        f.status = FileStatus::Unsupported;
        return true;
    case 'C':
        if (line != QByteArrayView("Cannot display: file marked as a binary type."))
            return false;
        f.binary = true;
        return true;
    case 'B':
    case 'G':
        if (isChangedBinaryLine(line)) {
            // Mercurial's "Binary file x has changed" names the file.
            f.binary = true;
            if (!b.pathsKnown) {
                const QString path = pathToken(line.sliced(12).chopped(12));
                setPaths(b, path, path);
            }
            return true;
        }
        if (!startsWithText(line, "Binary files ") && line != QByteArrayView("GIT binary patch"))
            return false;
        f.binary = true;
        if (line.front() == 'G' && b.binaryBlocks == 0)
            b.binaryBlocks = 1;
        return true;
    case 'l':
        return binaryBlockLine(b, line, true);
    case 'S':
        if (startsWithText(line, "Subproject commit ")) {
            const QString commit = trimmedUtf8(line.sliced(18));
            if (f.newSubmoduleCommit().isEmpty())
                f.setNewSubmoduleCommit(commit);
            else
                f.setOldSubmoduleCommit(commit);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool applyExtendedHeader(FileBuilder& b, QByteArrayView line)
{
    if (!applyHeaderRow(b, line))
        return false;
    b.bareIndex = false;
    return true;
}

void applyMissingSide(FileBuilder& b, const std::vector<HunkDigest>& digests)
{
    DiffFile& f = b.file;
    if (b.oldEpoch == b.newEpoch || digests.empty() || f.status != FileStatus::Modified)
        return;
    for (const HunkDigest& d : digests) {
        if ((b.oldEpoch ? d.oldCount : d.newCount) != 0)
            return;
    }
    const QString oldPath = b.oldEpoch ? QString() : f.oldPath();
    const QString newPath = b.oldEpoch ? f.newPath() : QString();
    f.status = b.oldEpoch ? FileStatus::Added : FileStatus::Deleted;
    f.setPaths(oldPath, newPath, newPath.isEmpty() ? oldPath : newPath);
}

void applyKindRules(DiffFile& f)
{
    if (f.displayPath().isEmpty())
        f.setDisplayPath(f.newPath().isEmpty() ? f.oldPath() : f.newPath());
    const QString& mode = f.newMode.isEmpty() ? f.oldMode : f.newMode;
    if (!mode.isEmpty())
        f.symlink = mode == QLatin1String("120000");
    if (!f.oldMode.isEmpty() && !f.newMode.isEmpty() && f.oldMode.left(3) != f.newMode.left(3))
        f.status = FileStatus::Unsupported;
}

}  // namespace patch
