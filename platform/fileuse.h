#pragma once
// Whether a file the viewer keeps for the user may be read and written at a
// path, decided from what stands there: a pure function of the facts that
// one look at the path (without following a link at its end) and at the
// chain of links it starts gathered. The look itself is the platform's
// (platform/ownfile.h); the rule is the same everywhere.
//
// The rule: a missing path is created; a regular file of the user's own is
// replaced (keeping its mode); a chain of the user's own links that ends at
// a regular file of the user's own (what dotfile managers make) has that
// file edited in place, so the links stay; everything else (a file or a
// link of another user, a link that leads nowhere or in a circle, a folder,
// a pipe, a device) is left alone.

#include <QString>

namespace patch::platform {

enum class NodeKind : unsigned char { Missing, Regular, Link, Other };

// Links followed before a chain counts as a loop.
inline constexpr int kMaxLinkHops = 32;

struct PathFacts {
    NodeKind kind = NodeKind::Missing;  // the path itself, not followed
    bool ownedByUser = false;           // the path itself (for a link: the link)
    int error = 0;                      // the look failed (not for a missing path): errno
    // For a link (kind == Link), the chain it starts:
    NodeKind endKind = NodeKind::Missing;  // where it ends: Missing (dangling), Regular or Other
    bool endOwnedByUser = false;
    bool everyLinkOwned = false;  // each link of the chain is the user's own
    bool loops = false;           // the chain does not end within kMaxLinkHops
};

// Why a file was not read or written; None when it was.
enum class FileRefusal : unsigned char {
    None,
    Missing,       // reading: nothing is there (writing creates it)
    NotRegular,    // a folder, a pipe, a device, or a link to one
    OtherOwner,    // a file of another user, or a link to one
    LinkOfOther,   // a link that another user made, on the path or in its chain
    DanglingLink,  // a link that leads nowhere
    LinkLoop,      // links that lead in a circle (or further than kMaxLinkHops)
    TooLarge,      // reading: over the size the caller allows
    Changed,       // what stood there changed between the look and the open
    Failed,        // the system refused: `error`
};

enum class FileUse : unsigned char {
    Create,   // nothing there: a new file is made
    Replace,  // a regular file of the user's own: replaced whole, its mode kept
    EditEnd,  // the user's own links to the user's own file: that file edited in place
    Refuse,
};

struct FileDecision {
    FileUse use = FileUse::Refuse;
    FileRefusal why = FileRefusal::None;  // set when use == Refuse
};

FileDecision decideUse(const PathFacts& facts);

// Reading is allowed where writing is, and from a regular file of another
// user as well (settings an earlier install left beside the library move
// with the user), but never through another user's link nor to another
// user's file through a link. None when the file may be read; Missing when
// nothing is there.
FileRefusal readRefusal(const PathFacts& facts);

// What a read or a write came to.
struct FileOutcome {
    FileRefusal refusal = FileRefusal::None;
    int error = 0;      // errno, for Failed
    qint64 size = 0;    // the file's size, for TooLarge
    bool ok() const { return refusal == FileRefusal::None; }
};

// The reason in a few words, for a log line: "not a regular file", "a link
// that leads nowhere", the system's text of `error`, ...
QString refusalText(const FileOutcome& outcome);

}  // namespace patch::platform
