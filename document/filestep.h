#pragma once
// The step to the next or the previous file among those the tree's filter
// keeps, as a pure function of the kept files and the file shown.

#include <QList>

namespace patch {

struct FileStep {
    int file = -1;       // the file to show; -1: none to go to
    bool atEnd = false;  // the step would leave the first or the last file
};

// `shown`: the kept files in order; `current`: the file shown, or one they do
// not hold (-1, or a file the filter hides), from which any step goes to the
// first kept file; `dir`: -1 back, +1 on. Nothing kept: no file and no end.
FileStep fileStep(const QList<int>& shown, int current, int dir);

}  // namespace patch
