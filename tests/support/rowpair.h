#pragma once
// One inline comparison as the materializer makes it: a removed row and the
// added row after it, in a file of their own.

#include "materialize/filerows.h"
#include "materialize/inlinediff.h"

#include <QList>
#include <QString>

namespace patch::test {

struct ComparedPair {
    QList<InlineSpan> removed;
    QList<InlineSpan> added;
};

// The spans compareRowPair gives the two rows. Both rows carry a span
// before the comparison, as rows compared once already do: none of those
// may survive it.
ComparedPair comparePair(const QString& removed, const QString& added, InlineBudget* budget);

}  // namespace patch::test
