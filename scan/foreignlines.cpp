/*
 * Recognises single lines that name a file on their own and turns them into a fresh FileBuilder.
 * The caller classifies a line with foreignLineKind and passes the result to openForeignLine,
 * which cuts the line at fixed offsets without checking it again, so the kind must come from that
 * same line. The announced flag set for a fossil line is what continueAnnouncedFile later reads
 * and clears. onlyInParts stands apart and touches no builder.
 */
#include "scan/foreignlines.h"

#include "scan/bytes.h"
#include "scan/encoding.h"
#include "scan/pathform.h"
#include "scan/producermarks.h"

namespace patch {

namespace {

// Both words are padded to nine bytes, which openForeignLine relies on when it takes the path from
// offset 9 for either kind.
constexpr char kFossilAdded[] = "ADDED    ";
constexpr char kFossilDeleted[] = "DELETED  ";

QString detectedText(QByteArrayView bytes)
{
    return isAscii(bytes.data(), bytes.size()) ? QString::fromLatin1(bytes) : decodeDetected(bytes.toByteArray());
}

// The verb of a Breezy file line and the quoted names after it.
struct BreezyLine {
    FileStatus status = FileStatus::Unknown;
    // Points into the caller's line and owns nothing, so it must not outlive those bytes.
    QByteArrayView names;  // between the first and the last quote
};

BreezyLine breezyLine(QByteArrayView line)
{
    static constexpr struct {
        const char* verb;
        FileStatus status;
    } kVerbs[] = {
        {"=== modified file '", FileStatus::Modified},
        {"=== added file '", FileStatus::Added},
        {"=== removed file '", FileStatus::Deleted},
        {"=== renamed file '", FileStatus::Renamed},
    };
    BreezyLine out;
    if (!line.endsWith('\''))
        return out;
    for (const auto& v : kVerbs) {
        const QByteArrayView verb(v.verb);
        // The extra byte demands a name that is not empty, and keeps the verb's own opening quote
        // from passing as the closing one.
        if (line.size() > verb.size() + 1 && line.startsWith(verb)) {
            out.names = line.sliced(verb.size()).chopped(1);
            out.status = v.status;
            // A rename names both sides: "'a' => 'b'".
            if (v.status == FileStatus::Renamed && !out.names.contains("' => '"))
                out.status = FileStatus::Unknown;
            return out;
        }
    }
    return out;
}

bool isFilesDiffer(QByteArrayView line)
{
    // Twenty bytes is the shortest match with a name on each side: "Files a and b differ" is 6 + 1
    // + 5 + 1 + 7.
    return line.size() > 19 && startsWithText(line, "Files ") && line.endsWith(" differ")
        && line.sliced(6).chopped(7).contains(" and ");
}

bool isFossilLine(QByteArrayView line, const char* word)
{
    const QByteArrayView w(word);
    // A tenth byte that is a space means wider padding than fossil's, so the line is refused.
    return line.size() > w.size() && line.startsWith(w) && line[w.size()] != ' ';
}

}  // namespace

ForeignLine foreignLineKind(QByteArrayView line)
{
    switch (firstByte(line)) {
    case '=':
        return breezyLine(line).status != FileStatus::Unknown ? ForeignLine::Breezy : ForeignLine::None;
    case 'A':
        return isFossilLine(line, kFossilAdded) ? ForeignLine::FossilAdded : ForeignLine::None;
    case 'D':
        return isFossilLine(line, kFossilDeleted) ? ForeignLine::FossilDeleted : ForeignLine::None;
    case 'F':
        return isFilesDiffer(line) ? ForeignLine::FilesDiffer : ForeignLine::None;
    default:
        return ForeignLine::None;
    }
}

void openForeignLine(FileBuilder& b, ForeignLine kind, QByteArrayView line, std::int64_t offset)
{
    startFile(b, offset);
    switch (kind) {
    case ForeignLine::Breezy: {
        const BreezyLine bzr = breezyLine(line);
        QString oldPath;
        QString newPath;
        if (bzr.status == FileStatus::Renamed) {
            // For "a' => 'b" the arrow is at 1; its six bytes end at 7, where the new name starts.
            const qsizetype arrow = bzr.names.indexOf("' => '");
            oldPath = detectedText(bzr.names.first(arrow));
            newPath = detectedText(bzr.names.sliced(arrow + 6));
        } else {
            const QString path = detectedText(bzr.names);
            // An empty path stands for the side that does not exist.
            oldPath = bzr.status == FileStatus::Added ? QString() : path;
            newPath = bzr.status == FileStatus::Deleted ? QString() : path;
        }
        b.file.status = bzr.status;
        b.namedByLine = true;
        b.file.pathForm = pathform::kExact;
        // Prefix removal is off because a leading "a/" here is a real directory.
        setPaths(b, oldPath, newPath, false);
        return;
    }
    case ForeignLine::FossilAdded:
    case ForeignLine::FossilDeleted: {
        const bool added = kind == ForeignLine::FossilAdded;
        const QString path = detectedText(line.sliced(9));
        b.namedByLine = true;
        b.announced = true;
        b.file.pathForm = pathform::kExact;
        setPaths(b, added ? QString() : path, added ? path : QString(), false);
        return;
    }
    case ForeignLine::FilesDiffer: {
        const QByteArrayView names = line.sliced(6).chopped(7);
        const qsizetype split = binaryNamesSplit(names);
        setPaths(b, pathToken(names.first(split)), pathToken(names.sliced(split + 5)));
        return;
    }
    case ForeignLine::None:
        return;
    }
}

bool continueAnnouncedFile(FileBuilder& b, QByteArrayView line)
{
    if (!b.announced || !startsWithText(line, "Index: "))
        return false;
    const QString& path = b.file.displayPath();
    // The name goes through the same decoding as the announced one, so equal bytes compare equal.
    // A mismatch leaves the builder untouched.
    if (detectedText(line.sliced(7)) != path)
        return false;
    // Cleared so that only one "Index: " line is absorbed; a second one gets false even with the
    // same name.
    b.announced = false;
    return true;
}

bool onlyInParts(const QString& sentence, QString& dir, QString& name)
{
    constexpr qsizetype kStart = 8;  // "Only in "
    const qsizetype colon = sentence.indexOf(QLatin1String(": "), kStart);
    // Refuses a missing separator (-1), an empty directory and an empty name, leaving both outputs
    // as they were. "Only in src: a.txt" has its colon at 11, giving "src" and "a.txt".
    if (colon <= kStart || colon + 2 >= sentence.size())
        return false;
    dir = sentence.sliced(kStart, colon - kStart);
    name = sentence.sliced(colon + 2);
    return true;
}

}  // namespace patch
