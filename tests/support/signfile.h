#pragma once
// Materialized files written as strings of signs, for tests of what is
// built from rows: one string per hunk, ' ' context, '-' removed, '+' added.

#include "materialize/filerows.h"

#include <QStringList>

namespace patch::test {

// Rows numbered from 1 on each side; row i's text is its sign and i ("-3").
FileRows fileFromSigns(const QStringList& hunks);

}  // namespace patch::test
