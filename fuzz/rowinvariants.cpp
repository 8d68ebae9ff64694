/*
 * Checks a materialized file at three levels: its own rows, hunks and spans against the scan's
 * record, the display rows built from it, and the row model that shows those. A failed check does
 * not return, so a size or range test also protects the indexing that follows it. checkDisplayRows
 * is the yardstick for the model too: checkRowModel runs it again after each change to the folds,
 * with the model's current keys. Random choices come from the caller's Rng, so a given input
 * repeats the same walk.
 */
#include "rowinvariants.h"

#include "diffview/diffrowmodel.h"
#include "fuzzsupport.h"
#include "materialize/rowtext.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace patch::fuzz {

namespace {

// Matches the whole message exactly, so a sentence with a path or number added to it is rejected.
// A new failure text in the materializer has to be listed here as well.
bool isMaterializeSentence(const QString& message)
{
    static const QStringList sentences = {
        QStringLiteral("The file could not be read"),
        QStringLiteral("A hunk header could not be read"),
        QStringLiteral("A hunk did not match its declared line counts"),
        QStringLiteral("A hunk overlaps the previous hunk"),
        QStringLiteral("A hunk body continues past its declared line counts"),
        QStringLiteral("The file could not be read completely"),
    };
    return sentences.contains(message);
}

const QString kTooLarge = QStringLiteral("This file is too large to render inline");

// The index is not checked here, so row must already lie inside f.rows.
bool isContext(const FileRows& f, std::int32_t row) { return f.rows[row].kind == DiffRowKind::Context; }

bool isLine(const DisplayRow& row) { return row.kind == DisplayRowKind::Single || row.kind == DisplayRowKind::Pair; }

// Spans are half-open [start, end) offsets into row.text, and a context row must have none.
void checkSpans(const FileRows& m, const DiffRow& row)
{
    const SpanView spans = m.spansOf(row);
    if (row.kind == DiffRowKind::Context)
        FUZZ_CHECK(spans.isEmpty());
    FUZZ_CHECK(row.firstSpan >= 0 && row.firstSpan + row.spanCount <= m.spans.size());
    // Starting at -1 lets a first span begin at offset 0. After [0,3) the next span may start at 4
    // but not at 3, because 3 > 3 fails.
    std::int32_t previousEnd = -1;
    for (const auto& [start, end] : spans) {
        FUZZ_CHECK(0 <= start && start < end && end <= row.text.size());
        FUZZ_CHECK(start > previousEnd);  // ascending, not touching: touching spans merge
        previousEnd = end;
    }
    // No span splits a grapheme cluster.
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, row.text);
    // Both ends have to be cluster boundaries. With "e" followed by a combining accent, offsets 0
    // and 2 pass and offset 1 fails.
    for (const auto& [start, end] : spans) {
        clusters.setPosition(start);
        FUZZ_CHECK(clusters.isAtBoundary());
        clusters.setPosition(end);
        FUZZ_CHECK(clusters.isAtBoundary());
    }
}

// Replays the hunk's numbering from its header. For -10,2 +10,3 the rows context, removed, added,
// added must carry old/new numbers 10/10, 11/0, 0/11 and 0/12, which gives 2 old rows and 3 new
// ones. The number 0 marks the side a row does not exist on.
void checkHunkRows(const FileRows& m, const DiffHunk& h)
{
    // A side with count 0 has no rows to number, so its start is not used; a row that turned up on
    // that side anyway would break the count check at the end. The counters are 64-bit so that
    // stepping past the largest 32-bit line number does not overflow.
    std::int64_t nextOld = h.oldCount >= 1 ? h.oldStart : 0;
    std::int64_t nextNew = h.newCount >= 1 ? h.newStart : 0;
    std::int64_t oldRows = 0;
    std::int64_t newRows = 0;
    for (std::int32_t r = h.firstRow; r < h.endRow; ++r) {
        const DiffRow& row = m.rows[r];
        checkSpans(m, row);
        if (row.kind != DiffRowKind::Added) {
            FUZZ_CHECK(row.oldLine == nextOld);
            ++nextOld;
            ++oldRows;
        } else {
            FUZZ_CHECK(row.oldLine == 0);
        }
        if (row.kind != DiffRowKind::Removed) {
            FUZZ_CHECK(row.newLine == nextNew);
            ++nextNew;
            ++newRows;
        } else {
            FUZZ_CHECK(row.newLine == 0);
        }
    }
    FUZZ_CHECK(oldRows == h.oldCount && newRows == h.newCount);
}

}  // namespace

// Works from the outside in: the result flags first, then the two outcomes that leave no rows
// (failed, too large), then the structure of the rows, and last the agreement with the scan. Each
// early return keeps the later checks from being applied to a record that is empty for good
// reason.
void checkMaterialized(const DiffFile& scanned, const FileRows& m, const MaterializeResult& r)
{
    FUZZ_CHECK(!r.cancelled);
    FUZZ_CHECK(r.ok == r.message.isEmpty());
    // A failure must show in the record as truncated or parseFailed, and a success may show
    // neither.
    FUZZ_CHECK(r.ok == (!m.truncated && !m.parseFailed));
    // Verdicts can only be withdrawn, never made up.
    FUZZ_CHECK(!m.noTextChanges || scanned.noTextChanges);
    FUZZ_CHECK(!m.lineEndingOnly || scanned.lineEndingOnly);
    FUZZ_CHECK(!m.whitespaceOnly || scanned.whitespaceOnly);
    if (!r.ok) {
        FUZZ_CHECK_MSG(isMaterializeSentence(r.message), qPrintable(r.message));
        // Rows gathered before the failure must not stay behind, and the two line measures must be
        // back at 0.
        FUZZ_CHECK(m.rows.isEmpty() && m.hunks.isEmpty() && m.spans.isEmpty() && m.longestLine == 0
                   && m.widestLine == 0);
        return;
    }
    // Too large counts as a success with a note, not as a failure. It returns here because its
    // empty hunk list could not match the scan's digests below.
    if (m.note == kTooLarge) {
        FUZZ_CHECK(m.rows.isEmpty() && m.hunks.isEmpty() && m.spans.isEmpty() && !m.parseFailed);
        return;
    }
    FUZZ_CHECK(m.note.isEmpty());
    FUZZ_CHECK(m.rows.isEmpty() == m.hunks.isEmpty());
    // The hunks must tile the rows without gap or overlap: with 9 rows, [0,4) and [4,9) pass. Each
    // hunk starts where the last one ended, none is empty, and the check after the loop makes the
    // last one end at the final row.
    std::int32_t expectedFirst = 0;
    for (qsizetype i = 0; i < m.hunks.size(); ++i) {
        const DiffHunk& h = m.hunks[i];
        FUZZ_CHECK(h.firstRow == expectedFirst && h.firstRow < h.endRow && h.endRow <= m.rows.size());
        expectedFirst = h.endRow;
        // Runs only after the bounds check above, since it indexes m.rows over the hunk's whole
        // range.
        checkHunkRows(m, h);
        if (i > 0) {
            // Hunks may touch but not overlap on either side. After old start 1 with count 3, the
            // next old start may be 4 but not 3. The sum is done in 64 bits because start plus
            // count can exceed 32.
            const DiffHunk& p = m.hunks[i - 1];
            FUZZ_CHECK(std::int64_t(h.oldStart) >= std::int64_t(p.oldStart) + p.oldCount);
            FUZZ_CHECK(std::int64_t(h.newStart) >= std::int64_t(p.newStart) + p.newCount);
        }
    }
    FUZZ_CHECK(expectedFirst == m.rows.size());
    // Recomputed from the rows and compared for equality, so a maximum that is merely large enough
    // also fails. longestLine counts UTF-16 units, while widestLine uses displayWidth.
    std::int32_t longest = 0;
    std::int32_t widest = 0;
    qsizetype spans = 0;
    for (const DiffRow& row : m.rows) {
        longest = std::max(longest, std::int32_t(row.text.size()));
        widest = std::max(widest, displayWidth(row.text));
        spans += row.spanCount;
    }
    FUZZ_CHECK(m.longestLine == longest && m.widestLine == widest);
    // Every span belongs to one row: a walk that starts again leaves none behind.
    FUZZ_CHECK(spans == m.spans.size());
    // Rows drawn with marks for an unseen change: changed rows, ascending,
    // each with a mark to draw.
    std::int32_t previousMarked = -1;
    for (const InvisibleChange& c : m.invisibleChanges) {
        // The range tests stand before isContext so that the && stops before a bad index is used.
        // Strictly greater also rules out a second entry for the same row.
        FUZZ_CHECK(c.row > previousMarked && c.row < m.rows.size() && !isContext(m, c.row));
        FUZZ_CHECK(c.whitespace || c.carriageReturn);
        previousMarked = c.row;
    }

    // The scan and the materializer read the same lines by the same rules:
    // a file both accepted in full has the same hunks, counts and verdicts.
    // (Files the viewer never materializes, such as refused ones, may hold
    // lines the scan skipped.)
    if (scanned.truncated || !scanned.needsMaterializing())
        return;
    // The sizes are compared first because the loop below uses one index for both lists.
    FUZZ_CHECK(m.hunks.size() == scanned.hunkDigests().size());
    std::int32_t added = 0;
    std::int32_t removed = 0;
    for (qsizetype i = 0; i < m.hunks.size(); ++i) {
        const DiffHunk& h = m.hunks[i];
        const HunkDigest& d = scanned.hunkDigests()[i];
        FUZZ_CHECK(h.oldStart == d.oldStart && h.oldCount == d.oldCount && h.newStart == d.newStart
                   && h.newCount == d.newCount);
    }
    for (const DiffRow& row : m.rows) {
        added += row.kind == DiffRowKind::Added;
        removed += row.kind == DiffRowKind::Removed;
    }
    FUZZ_CHECK(added == scanned.added && removed == scanned.removed);
    // Equality here, where the checks near the top only asked that no verdict be added: with both
    // sides complete, a verdict may not be withdrawn either.
    FUZZ_CHECK(m.noTextChanges == scanned.noTextChanges && m.lineEndingOnly == scanned.lineEndingOnly
               && m.whitespaceOnly == scanned.whitespaceOnly);
}

// Sizes are compared before the element loops, which index both records with one counter. Spans
// are compared through spansOf, so each row's spans are looked up in its own record.
void checkSameMaterialized(const FileRows& a, const MaterializeResult& ra, const FileRows& b,
                           const MaterializeResult& rb)
{
    FUZZ_CHECK(ra.ok == rb.ok && ra.cancelled == rb.cancelled && ra.message == rb.message);
    FUZZ_CHECK(a.note == b.note && a.encoding == b.encoding && a.truncated == b.truncated
               && a.parseFailed == b.parseFailed);
    FUZZ_CHECK(a.noTextChanges == b.noTextChanges && a.lineEndingOnly == b.lineEndingOnly
               && a.whitespaceOnly == b.whitespaceOnly);
    FUZZ_CHECK(a.longestLine == b.longestLine && a.widestLine == b.widestLine);
    FUZZ_CHECK(a.rows.size() == b.rows.size() && a.hunks.size() == b.hunks.size());
    for (qsizetype i = 0; i < a.rows.size(); ++i) {
        const DiffRow& x = a.rows[i];
        const DiffRow& y = b.rows[i];
        FUZZ_CHECK(x.kind == y.kind && x.oldLine == y.oldLine && x.newLine == y.newLine && x.text == y.text
                   && x.noNewlineAtEnd == y.noNewlineAtEnd && a.spansOf(x) == b.spansOf(y));
    }
    for (qsizetype i = 0; i < a.hunks.size(); ++i) {
        const DiffHunk& x = a.hunks[i];
        const DiffHunk& y = b.hunks[i];
        FUZZ_CHECK(x.oldStart == y.oldStart && x.oldCount == y.oldCount && x.newStart == y.newStart
                   && x.newCount == y.newCount && x.headerText == y.headerText
                   && x.sectionHeading == y.sectionHeading && x.firstRow == y.firstRow && x.endRow == y.endRow);
    }
}

// Walks the display rows once with a single cursor, hunk by hunk, and tallies in seen how often
// each source row is shown or hidden. Order is checked on the way, and completeness by the tally
// at the end.
void checkDisplayRows(const FileRows& f, const ViewOptions& o, const QSet<std::uint64_t>& expanded,
                      const QList<DisplayRow>& rows)
{
    // The key foldKey(-1, 0) stands for the whole-file fold. While it is not expanded, one fold
    // row must hide every row of the file, and there is nothing else to walk.
    if (o.collapseWholeFile && !expanded.contains(foldKey(-1, 0))) {
        FUZZ_CHECK(rows.size() == 1);
        const DisplayRow& fold = rows.first();
        FUZZ_CHECK(fold.kind == DisplayRowKind::Fold && fold.hunkIndex == -1 && fold.hiddenStart == 0
                   && fold.runStart == 0 && fold.hiddenCount == f.rows.size() && fold.label == o.collapseLabel);
        return;
    }
    // A contextLines of 0 or less is treated as 1, so a fold next to a change must still leave one
    // context row visible.
    const std::int32_t context = std::max(1, o.contextLines);
    std::vector<int> seen(static_cast<std::size_t>(f.rows.size()), 0);
    qsizetype at = 0;
    for (qsizetype h = 0; h < f.hunks.size(); ++h) {
        const DiffHunk& hunk = f.hunks[h];
        FUZZ_CHECK(at < rows.size());
        const DisplayRow& header = rows[at++];
        FUZZ_CHECK(header.kind == DisplayRowKind::HunkHeader && header.hunkIndex == h
                   && header.label == hunk.headerText);
        // In order: unified rows walk the hunk's rows one by one; split rows
        // walk each side in ascending order.
        std::int32_t nextUnified = hunk.firstRow;
        std::int32_t lastLeft = -1;
        std::int32_t lastRight = -1;
        // The bounds test comes before the index into seen, and it also rejects a row that belongs
        // to another hunk.
        const auto mark = [&](std::int32_t r) {
            FUZZ_CHECK(r >= hunk.firstRow && r < hunk.endRow);
            ++seen[static_cast<std::size_t>(r)];
        };
        // Stops on the next header without consuming it, so the outer loop finds it there. A
        // header beyond the last hunk leaves the cursor short of the end and fails the check after
        // the loops.
        for (; at < rows.size() && rows[at].kind != DisplayRowKind::HunkHeader; ++at) {
            const DisplayRow& row = rows[at];
            FUZZ_CHECK(row.hunkIndex == h);
            if (row.kind == DisplayRowKind::Fold) {
                FUZZ_CHECK(o.trimContext);
                FUZZ_CHECK(row.hiddenCount >= 1 && row.label == foldLabel(row.hiddenCount));
                FUZZ_CHECK(row.runStart <= row.hiddenStart && row.runStart >= hunk.firstRow);
                // runStart must be the true start of a context run: the hunk's first row, or a row
                // just after a change. It is also half of the fold's key, so a wrong value would
                // make the fold open under the wrong key.
                FUZZ_CHECK(row.runStart == hunk.firstRow || !isContext(f, row.runStart - 1));
                FUZZ_CHECK(!expanded.contains(foldKey(std::int32_t(h), row.runStart)));
                for (std::int32_t r = row.hiddenStart; r < row.hiddenStart + row.hiddenCount; ++r) {
                    mark(r);
                    FUZZ_CHECK(isContext(f, r));
                }
                // The context kept next to a change is never hidden.
                const std::int32_t end = row.hiddenStart + row.hiddenCount;
                // With context 3 and a run starting at row 10 after a change, hiding may start at
                // row 13 at the earliest. A fold at the hunk's first row has no change above it
                // and needs no such margin.
                if (row.hiddenStart > hunk.firstRow)
                    FUZZ_CHECK(row.hiddenStart - row.runStart >= context);
                // The same margin below: if that fold hides rows 13 to 19 and the hunk goes on,
                // rows 20, 21 and 22 must be context. A fold that reaches the hunk's end has no
                // change below it.
                if (end < hunk.endRow) {
                    for (std::int32_t r = end; r < end + context; ++r)
                        FUZZ_CHECK(r < hunk.endRow && isContext(f, r));
                }
                if (!o.split) {
                    FUZZ_CHECK(row.hiddenStart == nextUnified);
                    nextUnified = end;
                } else {
                    // Context lies on both sides, so the fold must come after the last row of
                    // each, and both then move to its last hidden row.
                    FUZZ_CHECK(row.hiddenStart > lastLeft && row.hiddenStart > lastRight);
                    lastLeft = lastRight = end - 1;
                }
                continue;
            }
            FUZZ_CHECK(isLine(row));
            if (!o.split) {
                // In the unified layout the source index is in leftRow for every kind of row,
                // added ones included.
                FUZZ_CHECK(row.kind == DisplayRowKind::Single && row.rightRow == -1);
                FUZZ_CHECK(row.leftRow == nextUnified);
                mark(row.leftRow);
                ++nextUnified;
                continue;
            }
            if (row.kind == DisplayRowKind::Pair) {
                FUZZ_CHECK(row.leftRow >= 0 && row.rightRow >= 0);
                // Equal indices mean one context row shown on both sides. It is marked once, since
                // a second mark would bring its tally to 2.
                if (row.leftRow == row.rightRow) {
                    FUZZ_CHECK(isContext(f, row.leftRow));
                    mark(row.leftRow);
                } else {
                    FUZZ_CHECK(f.rows[row.leftRow].kind == DiffRowKind::Removed);
                    FUZZ_CHECK(f.rows[row.rightRow].kind == DiffRowKind::Added);
                    mark(row.leftRow);
                    mark(row.rightRow);
                }
            } else {
                // A single row in the split layout fills exactly one side: removed rows go left,
                // added rows go right, and the empty side holds -1.
                FUZZ_CHECK((row.leftRow >= 0) != (row.rightRow >= 0));
                if (row.leftRow >= 0) {
                    FUZZ_CHECK(row.rightRow == -1);
                    mark(row.leftRow);
                    FUZZ_CHECK(f.rows[row.leftRow].kind == DiffRowKind::Removed);
                } else {
                    FUZZ_CHECK(row.leftRow == -1);
                    mark(row.rightRow);
                    FUZZ_CHECK(f.rows[row.rightRow].kind == DiffRowKind::Added);
                }
            }
            // Each side is compared only with itself, because pairs jump between the removed and
            // added blocks: (5,8) followed by (6,9) ascends on both sides although 6 comes after
            // 8.
            if (row.leftRow >= 0) {
                FUZZ_CHECK(row.leftRow > lastLeft);
                lastLeft = row.leftRow;
            }
            if (row.rightRow >= 0) {
                FUZZ_CHECK(row.rightRow > lastRight);
                lastRight = row.rightRow;
            }
        }
        // Catches unified rows missing at the hunk's end. The split layout relies on the tally
        // below for that.
        if (!o.split)
            FUZZ_CHECK(nextUnified == hunk.endRow);
    }
    FUZZ_CHECK(at == rows.size());
    for (const int count : seen)
        FUZZ_CHECK(count == 1);
}

// Draws 0 to 5 keys, and fewer may result since equal keys merge in the set. Without hunks, every
// key that is not the whole-file one takes the last branch.
QSet<std::uint64_t> randomFoldKeys(const FileRows& f, Rng& rng)
{
    QSet<std::uint64_t> keys;
    const int count = int(rng.below(6));
    for (int k = 0; k < count; ++k) {
        if (rng.chance(15)) {
            keys.insert(foldKey(-1, 0));
        } else if (!f.hunks.isEmpty() && rng.chance(70)) {
            // The start of a real context run.
            const std::int32_t h = std::int32_t(rng.below(std::uint64_t(f.hunks.size())));
            const DiffHunk& hunk = f.hunks[h];
            std::vector<std::int32_t> starts;
            for (std::int32_t r = hunk.firstRow; r < hunk.endRow; ++r) {
                // The test for the hunk's first row comes first, so a run never reaches back into
                // the previous hunk and r - 1 is not read for row 0.
                if (isContext(f, r) && (r == hunk.firstRow || !isContext(f, r - 1)))
                    starts.push_back(r);
            }
            if (!starts.empty())
                keys.insert(foldKey(h, starts[rng.below(starts.size())]));
        } else {
            // Keys that name no run: stale keys of an earlier file.
            const std::int32_t h = std::int32_t(rng.below(std::uint64_t(f.hunks.size()) + 3)) - 1;
            // With 2 hunks, h ranges from -1 to 3, so it can lie before the first hunk or past the
            // last. The start can lie up to 3 past the last valid row index.
            keys.insert(foldKey(h, std::int32_t(rng.below(std::uint64_t(f.rows.size()) + 4))));
        }
    }
    return keys;
}

// The steps run on one model and build on each other: anchors first while the rows are as built,
// then one fold opened, one hunk collapsed, all expanded, all collapsed, and finally cleared.
void checkRowModel(const FileRows& f, const ViewOptions& o, const QSet<std::uint64_t>& expanded, Rng& rng)
{
    ui::DiffRowModel model;
    model.setContent(&f, o, expanded);
    // A copy, so the rows as first built are still at hand after the model changes its folds
    // below.
    const QList<DisplayRow> rows = model.displayRows();
    FUZZ_CHECK(model.rowCount() == rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const DisplayRow& row = rows[r];
        const QVariant text = model.data(model.index(r), Qt::DisplayRole);
        if (isLine(row)) {
            // For a pair of a removed and an added row, DisplayRole must give the left text.
            const std::int32_t source = row.leftRow >= 0 ? row.leftRow : row.rightRow;
            FUZZ_CHECK(text.toString() == f.rows[source].text);
        } else {
            FUZZ_CHECK(text.toString() == row.label);
        }
        // Every row's anchor finds that row again; the whole-file fold has
        // no hunk and finds nothing.
        const int back = model.rowForAnchor(model.anchorForRow(r));
        if (row.hunkIndex == -1)
            FUZZ_CHECK(back == -1);
        else
            FUZZ_CHECK_MSG(back == r, qPrintable(QStringLiteral("row %1 came back as %2").arg(r).arg(back)));
    }
    FUZZ_CHECK(model.headerRowOfHunk(-1) == -1 && model.headerRowOfHunk(int(f.hunks.size())) == -1);

    // Anchors taken in the other layout land on a row or on nothing.
    if (!rows.isEmpty()) {
        ViewOptions other = o;
        other.split = !o.split;
        // Trimming and fold keys differ at random as well, so an anchor may name a row that the
        // first model hides. Only the range of the answer is checked, not which row it is.
        other.trimContext = rng.chance(50);
        ui::DiffRowModel second;
        second.setContent(&f, other, randomFoldKeys(f, rng));
        for (int k = 0; k < 8 && second.rowCount() > 0; ++k) {
            const int r = int(rng.below(std::uint64_t(second.rowCount())));
            const int found = model.rowForAnchor(second.anchorForRow(r));
            FUZZ_CHECK(found >= -1 && found < model.rowCount());
        }
        ui::RowAnchor stray;
        // hunkIndex and offset range from -1 to the list size, one step outside at each end. The
        // fields are drawn independently, so they need not describe a row that exists.
        stray.hunkIndex = std::int32_t(rng.below(std::uint64_t(f.hunks.size()) + 2)) - 1;
        stray.offset = std::int32_t(rng.below(std::uint64_t(f.rows.size()) + 2)) - 1;
        stray.kind = DisplayRowKind(rng.below(4));
        stray.runStart = std::int32_t(rng.below(std::uint64_t(f.rows.size()) + 2));
        const int found = model.rowForAnchor(stray);
        FUZZ_CHECK(found >= -1 && found < model.rowCount());
    }

    // Opening a fold adds its key and keeps every row accounted for.
    for (int r = 0; r < rows.size(); ++r) {
        if (rows[r].kind != DisplayRowKind::Fold)
            continue;
        model.expandFoldAt(r);
        FUZZ_CHECK(model.expandedKeys().contains(foldKey(rows[r].hunkIndex, rows[r].runStart)));
        // Uses the model's new keys; with the original set the check would still expect the opened
        // fold to be closed.
        checkDisplayRows(f, o, model.expandedKeys(), model.displayRows());
        // Only the first fold is opened, because the indices in rows no longer match the model
        // afterwards.
        break;
    }
    const int before = model.rowCount();
    // One before the first row and one past the last: both calls must leave the rows alone.
    model.expandFoldAt(-1);
    model.expandFoldAt(before);
    FUZZ_CHECK(model.rowCount() == before);
    if (!f.hunks.isEmpty()) {
        const int h = int(rng.below(std::uint64_t(f.hunks.size())));
        model.collapseHunkContext(h);
        // The upper 32 bits of a key are compared with the hunk index plus one: after collapsing
        // hunk 2, no remaining key may hold 3 there.
        for (const std::uint64_t key : model.expandedKeys())
            FUZZ_CHECK((key >> 32) != std::uint64_t(h) + 1);
        checkDisplayRows(f, o, model.expandedKeys(), model.displayRows());
    }
    model.expandAllContext();
    // This includes the whole-file fold, so with collapseWholeFile set its key must now be among
    // the expanded ones for the next check to pass.
    FUZZ_CHECK(!model.hasFolds());
    checkDisplayRows(f, o, model.expandedKeys(), model.displayRows());
    model.collapseAllContext();
    FUZZ_CHECK(model.expandedKeys().isEmpty());
    // With no keys left the rows must be back in their most folded form, which is the single
    // whole-file fold when collapseWholeFile is set.
    checkDisplayRows(f, o, {}, model.displayRows());
    model.clear();
    FUZZ_CHECK(model.rowCount() == 0);
}

}  // namespace patch::fuzz
