/*
 * Decides from facts already gathered, without touching the file system, whether a path is
 * created, replaced, edited through its links or refused. Reading starts from the same decision
 * with one exception for regular files, and the resulting reason can be put into words for a log.
 */
#include "platform/fileuse.h"

#include <QtGlobal>

namespace patch::platform {

FileDecision decideUse(const PathFacts& f)
{
    const auto refuse = [](FileRefusal why) { return FileDecision{FileUse::Refuse, why}; };
    // This comes before the kind is looked at: kind starts out as Missing, so a failed look could
    // otherwise end in Create.
    if (f.error != 0)
        return refuse(FileRefusal::Failed);
    switch (f.kind) {
    case NodeKind::Missing:
        return {FileUse::Create, FileRefusal::None};
    case NodeKind::Regular:
        return f.ownedByUser ? FileDecision{FileUse::Replace, FileRefusal::None} : refuse(FileRefusal::OtherOwner);
    case NodeKind::Other:
        return refuse(FileRefusal::NotRegular);
    case NodeKind::Link:
        break;
    }
    // A link: every link of the chain and the file it ends at must be the
    // user's own, and the end a regular file.
    if (f.loops)
        return refuse(FileRefusal::LinkLoop);
    // Link ownership is judged before the end of the chain, so another user's dangling link is
    // reported as LinkOfOther, not DanglingLink.
    if (!f.ownedByUser || !f.everyLinkOwned)
        return refuse(FileRefusal::LinkOfOther);
    switch (f.endKind) {
    case NodeKind::Missing:
        return refuse(FileRefusal::DanglingLink);
    case NodeKind::Regular:
        return f.endOwnedByUser ? FileDecision{FileUse::EditEnd, FileRefusal::None}
                                : refuse(FileRefusal::OtherOwner);
    case NodeKind::Link:  // a chain's end is never a link; should the look say so, it is a loop
        return refuse(FileRefusal::LinkLoop);
    case NodeKind::Other:
        break;
    }
    return refuse(FileRefusal::NotRegular);
}

FileRefusal readRefusal(const PathFacts& facts)
{
    // Ownership is not asked for here, which lets another user's regular file be read although
    // decideUse refuses to replace it. Links fail this test and stay under the stricter rule
    // below.
    if (facts.error == 0 && facts.kind == NodeKind::Regular)
        return FileRefusal::None;
    const FileDecision d = decideUse(facts);
    // Create carries the reason None, which a reader would take for permission, so it is turned
    // into Missing; Replace and EditEnd pass their None on.
    return d.use == FileUse::Create ? FileRefusal::Missing : d.why;
}

QString refusalText(const FileOutcome& outcome)
{
    switch (outcome.refusal) {
    case FileRefusal::None: return QStringLiteral("no error");
    case FileRefusal::Missing: return QStringLiteral("no such file");
    case FileRefusal::NotRegular: return QStringLiteral("not a regular file");
    case FileRefusal::OtherOwner: return QStringLiteral("the file belongs to another user");
    case FileRefusal::LinkOfOther: return QStringLiteral("a link that another user made");
    case FileRefusal::DanglingLink: return QStringLiteral("a link that leads nowhere");
    case FileRefusal::LinkLoop: return QStringLiteral("links that lead in a circle");
    case FileRefusal::TooLarge: return QStringLiteral("the file is %1 bytes, too large").arg(outcome.size);
    case FileRefusal::Changed: return QStringLiteral("the file changed while it was opened");
    case FileRefusal::Failed: return qt_error_string(outcome.error);
    }
    // Reached only by a value outside the enumerators, since the switch handles each of them.
    return QString();
}

}  // namespace patch::platform
