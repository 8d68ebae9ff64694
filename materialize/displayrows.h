#pragma once
// The rows the diff pane shows for one materialized file: a header per
// hunk, the lines (side by side in the split layout), and folds standing
// for runs of context hidden by trimming or for a whole file whose changes
// are only in white space or line endings.

#include "materialize/filerows.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>

namespace patch {

enum class DisplayRowKind : std::uint8_t {
    HunkHeader = 0,
    Single = 1,
    Pair = 2,
    Fold = 3,
};

struct DisplayRow {
    DisplayRowKind kind = DisplayRowKind::Single;
    std::int32_t leftRow = -1;     // the DiffRow on the left, or the only one (unified)
    std::int32_t rightRow = -1;    // the DiffRow on the right (split)
    std::int32_t hunkIndex = 0;    // -1 for the whole-file fold
    std::int32_t hiddenCount = 0;  // Fold: DiffRows it hides
    std::int32_t hiddenStart = 0;  // Fold: first hidden DiffRow
    std::int32_t runStart = 0;     // Fold: first DiffRow of its context run
    QString label;                 // HunkHeader: the header line; Fold: its text
};

struct ViewOptions {
    bool split = false;
    bool trimContext = false;
    std::int32_t contextLines = 3;
    bool collapseWholeFile = false;
    QString collapseLabel;
};

// Names one context run: hunk + 1 in the high half (0x80000000 for the
// whole-file fold, hunk -1), the run's first DiffRow in the low half.
std::uint64_t foldKey(std::int32_t hunk, std::int32_t runStart);

// "⋯ N lines hidden · click to expand"
QString foldLabel(std::int32_t hiddenCount);

// The keys that open every fold of `file`: the whole-file key and one per
// context run of every hunk. With a null file, only the whole-file key.
QSet<std::uint64_t> allFoldKeys(const FileRows* file);

// The keys that open every fold that may hide DiffRow `row` of hunk `hunk`:
// the whole-file fold's, and the key of the context run the row lies in
// when it is a context line (its run folds as one). Empty for a row that is
// not in the hunk.
QSet<std::uint64_t> foldKeysShowing(const FileRows& file, std::int32_t hunk, std::int32_t row);

// The options the viewer shows `file` with: three lines of context, and
// the whole file folded when its changes are only in white space or line
// endings.
ViewOptions viewOptionsFor(const FileRows& file, bool split, bool trimContext);

QList<DisplayRow> buildDisplayRows(const FileRows* file, const ViewOptions& options,
                                   const QSet<std::uint64_t>& expanded);

}  // namespace patch

Q_DECLARE_TYPEINFO(patch::DisplayRow, Q_RELOCATABLE_TYPE);
