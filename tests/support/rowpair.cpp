/*
 * Puts two texts into a fresh FileRows as a removed and an added row, compares them and returns
 * the spans of each.
 */
#include "rowpair.h"

namespace patch::test {

ComparedPair comparePair(const QString& removed, const QString& added, InlineBudget* budget)
{
    FileRows file;
    for (const auto& [kind, text] : {std::pair{DiffRowKind::Removed, removed}, std::pair{DiffRowKind::Added, added}}) {
        DiffRow& row = file.rows.emplaceBack();
        row.kind = kind;
        row.text = text;
        file.setSpans(file.rows.size() - 1, QList<InlineSpan>{{0, 1}});
    }
    compareRowPair(file, 0, 1, budget);
    // The spans are returned as lists because `file` ends with this function.
    return {file.spansOf(0).toList(), file.spansOf(1).toList()};
}

}  // namespace patch::test
