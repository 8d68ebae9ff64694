#pragma once
// Where the shown file and its current row stand, as the file header's
// badge reads it: "12 / 2,751 · hunk 3 / 8".

#include <QString>

namespace patch::ui {

// Counts with a comma between thousands, whatever the locale ("2,751").
QString groupedCount(long long n);

// `place` is the file's 1-based place among `files`; `hunk` the current
// row's 1-based hunk among `hunks`, 0 when the row is in none (no current
// row, a file without hunks): the hunk part is left out then. Empty when
// `place` is not within 1..files.
QString positionBadge(int place, int files, int hunk, int hunks);

}  // namespace patch::ui
