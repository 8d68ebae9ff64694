#pragma once
// The store of viewed marks as plain values, its text form and the two
// rules that change it: merging a viewer's toggles in (the later toggle of
// a file wins) and keeping it within its bounds (least recently opened
// patches dropped first). No file is touched here (marks/storefile.h).
//
// The text form, one record a line, fields split by one blank:
//   quillmere-viewed 1                         the first line, always
//   P <opened ms> <patch>                      a patch, by its canonical path
//   <time ms> <0|1> <version> <digest> <path>  a mark of the patch above
// A mark names a file by its display path and its content digest (sixteen
// hexadecimal digits) made by the rules of `version`; 1 is viewed, 0 a mark
// taken off, kept so that an earlier toggle elsewhere cannot bring it back.
// Paths are UTF-8, percent-encoded, so they hold no blank and no line break.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace patch {

// At most this many patches, and this many bytes in the text form.
inline constexpr int kMaxViewedPatches = 500;
inline constexpr qint64 kMaxViewedStoreBytes = 4 * 1024 * 1024;

struct ViewedMark {
    QString displayPath;
    std::uint8_t digestVersion = 0;
    std::uint64_t digest = 0;
    bool viewed = false;
    qint64 time = 0;  // when it was toggled, ms since the epoch
};

struct PatchMarks {
    QString patch;     // the patch's canonical path
    qint64 opened = 0;  // when a viewer last opened it, ms since the epoch
    std::vector<ViewedMark> marks;
};

struct ViewedStore {
    std::vector<PatchMarks> patches;
};

// What a reading of the text form found.
struct ParsedStore {
    ViewedStore store;
    bool understood = false;  // the first line names this form
    int skippedLines = 0;     // records that did not parse, left out
};

// Reads the text form. Bytes that do not start with the form's first line
// are not understood (and give an empty store); a record that does not
// parse is skipped, the rest kept.
ParsedStore parseViewedStore(const QByteArray& bytes);
QByteArray viewedStoreText(const ViewedStore& store);

// The marks kept for `patch`; null when there are none.
const PatchMarks* marksOfPatch(const ViewedStore& store, const QString& patch);

// Merges `changes`, the toggles a viewer of `patch` made, into `store`: a
// file's mark (display path, version and digest) is replaced by a change
// toggled at the same time or later and kept against an earlier one. The
// patch is noted as opened at `opened` unless it was opened later. With
// no changes and no marks for `patch` yet, nothing is added.
void mergeViewedChanges(ViewedStore& store, const QString& patch, qint64 opened,
                        const std::vector<ViewedMark>& changes);

// Keeps `store` within `maxPatches` patches and `maxBytes` of text: the
// least recently opened patches go first; a single patch still over the
// bytes keeps its most recently toggled marks (those taken off go first).
// Afterwards the patches stand most recently opened first, and the text
// form is at most `maxBytes` long: what the store file is written with
// never exceeds what it is read with.
void boundViewedStore(ViewedStore& store, int maxPatches = kMaxViewedPatches,
                      qint64 maxBytes = kMaxViewedStoreBytes);

}  // namespace patch
