/*
 * Turns the fields of a DiffFile into display text; the functions only read the record and share
 * no state, so they can be called in any order. The two summaries gather the facts that apply into
 * a list and join them with a middle dot, so an absent fact leaves no stray separator. The mode
 * text is built in one place and used by both summaries, while the binary sizes appear only in the
 * header one. With nothing to report, the detail text falls back to the status name and the header
 * text stays empty.
 */
#include "scan/labels.h"

#include <QStringList>

namespace patch {

QString statusLetter(FileStatus status)
{
    // There is no default label, so a compiler that checks enum switches can point out a status
    // added later; Unknown and out-of-range values reach the return below.
    switch (status) {
    case FileStatus::Added: return QStringLiteral("A");
    case FileStatus::Modified: return QStringLiteral("M");
    case FileStatus::Deleted: return QStringLiteral("D");
    case FileStatus::Renamed: return QStringLiteral("R");
    case FileStatus::Copied: return QStringLiteral("C");
    case FileStatus::Unsupported: return QStringLiteral("U");
    case FileStatus::Unknown: break;
    }
    return QStringLiteral("?");
}

QString statusName(FileStatus status)
{
    switch (status) {
    case FileStatus::Added: return QStringLiteral("Added");
    case FileStatus::Modified: return QStringLiteral("Modified");
    case FileStatus::Deleted: return QStringLiteral("Deleted");
    case FileStatus::Renamed: return QStringLiteral("Renamed");
    case FileStatus::Copied: return QStringLiteral("Copied");
    case FileStatus::Unsupported: return QStringLiteral("Unsupported");
    case FileStatus::Unknown: break;
    }
    return QStringLiteral("Unknown");
}

QString fileDetailText(const DiffFile& file, bool parseFailed)
{
    // A note replaces the whole summary: none of the facts below are shown beside it.
    if (!file.note().isEmpty())
        return parseFailed ? QStringLiteral("Parse error \u00B7 %1").arg(file.note()) : file.note();

    QStringList parts;
    if (file.status == FileStatus::Unsupported)
        parts << statusName(file.status);
    if (file.binary)
        parts << QStringLiteral("Binary");
    // A negative similarity means no percentage is shown; such a rename can still be named by the
    // fallback at the end. The second percent sign has no digit after it, so arg() keeps it: 95
    // gives "95%".
    if (file.status == FileStatus::Renamed && file.similarity >= 0)
        parts << QStringLiteral("Renamed \u00B7 %1%").arg(file.similarity);
    if (file.status == FileStatus::Copied && !file.oldPath().isEmpty())
        parts << QStringLiteral("Copied from %1").arg(file.oldPath());
    // Modes and commits come from the patch: fill both places in one call so
    // a "%2" inside the first value is never substituted.
    if (const QString mode = modeChangeText(file); !mode.isEmpty())
        parts << mode;
    if (file.symlink)
        parts << QStringLiteral("Symlink");
    // One known commit is enough; the other side then reads "(none)".
    if (!file.oldSubmoduleCommit().isEmpty() || !file.newSubmoduleCommit().isEmpty()) {
        const auto shortCommit = [](const QString& commit) {
            return commit.isEmpty() ? QStringLiteral("(none)") : commit.left(7);
        };
        parts << QStringLiteral("Subproject %1 \u2192 %2")
                     .arg(shortCommit(file.oldSubmoduleCommit()), shortCommit(file.newSubmoduleCommit()));
    }
    if (file.lineEndingOnly)
        parts << QStringLiteral("Line-ending only");
    if (file.whitespaceOnly)
        parts << QStringLiteral("Whitespace-only changes");
    if (file.noTextChanges)
        parts << QStringLiteral("No text changes");
    if (file.truncated)
        parts << QStringLiteral("Truncated");
    // Reached only when the note is empty, since a failure with a note has already returned.
    if (parseFailed)
        parts << QStringLiteral("Parse error");
    if (file.status == FileStatus::Added && !file.binary)
        parts << (file.added == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(file.added));
    // Covers, for example, a plain modified file with no flags set, which reads "Modified".
    if (parts.isEmpty())
        parts << statusName(file.status);
    return parts.join(QStringLiteral("  \u00B7  "));
}

QString modeChangeText(const DiffFile& file)
{
    // A mode missing on either side counts as no change, not as a change from nothing.
    if (file.oldMode.isEmpty() || file.newMode.isEmpty() || file.oldMode == file.newMode)
        return QString();
    // Modes come from the patch: both places are filled in one call so a
    // "%2" inside the first value is never substituted.
    return QStringLiteral("mode %1 \u2192 %2").arg(file.oldMode.right(6), file.newMode.right(6));
}

QString binarySizeText(const DiffFile& file)
{
    std::int64_t oldSize = file.oldBinarySize();
    std::int64_t newSize = file.newBinarySize();
    // A negative size means unknown. Dropping the side an added or deleted file lacks keeps a
    // recorded 0 out of the text: an added file with sizes 0 and 3100 reads "3100 bytes", not "0 →
    // 3100 bytes".
    if (file.status == FileStatus::Added)
        oldSize = -1;
    else if (file.status == FileStatus::Deleted)
        newSize = -1;
    const bool oneSided = file.status == FileStatus::Added || file.status == FileStatus::Deleted;
    // Chaining arg() is harmless here because formatted numbers hold no place markers.
    if (oldSize >= 0 && newSize >= 0)
        return QStringLiteral("%1 \u2192 %2 bytes").arg(oldSize).arg(newSize);
    if (newSize >= 0)
        return oneSided ? QStringLiteral("%1 bytes").arg(newSize) : QStringLiteral("%1 bytes after").arg(newSize);
    if (oldSize >= 0)
        return oneSided ? QStringLiteral("%1 bytes").arg(oldSize) : QStringLiteral("%1 bytes before").arg(oldSize);
    return QString();
}

QString headerDetailText(const DiffFile& file)
{
    QStringList parts;
    for (const QString& part : {modeChangeText(file), binarySizeText(file)})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral("  \u00B7  "));
}

QString chosenPath(const DiffFile& file)
{
    if (!file.displayPath().isEmpty())
        return file.displayPath();
    if (!file.newPath().isEmpty())
        return file.newPath();
    return file.oldPath();
}

}  // namespace patch
