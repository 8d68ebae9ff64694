/*
 * Turns one materialized file's hunks and rows into the flat list the diff pane draws.
 * buildDisplayRows either answers with one fold for the whole file or walks the hunks, adding a
 * header and handing each hunk's rows to HunkRows, which pairs, lists or folds them. Open folds
 * are remembered only as keys in a set, and nothing here changes that set: a caller adds keys and
 * builds the list anew. The functions that make keys must therefore find the same run starts as
 * the builder, or a fold would not open.
 */
#include "materialize/displayrows.h"

#include <algorithm>

namespace patch {

namespace {

// Hunk indexes from 0 up give high halves from 1 up and below this value, so the whole-file key
// never equals a run's key.
constexpr std::uint64_t kWholeFileHigh = 0x80000000ULL;

// Appends the visible rows of one hunk.
class HunkRows {
public:
    HunkRows(const FileRows& file, const ViewOptions& options, const QSet<std::uint64_t>& expanded,
             QList<DisplayRow>& out)
        : m_rows(file.rows), m_options(options), m_expanded(expanded), m_out(out),
          m_context(std::max(1, options.contextLines))
    {
    }

    // Cuts [first, end) into alternating stretches of context and changed rows and sends each to
    // its own rule. The range must already lie within the rows, as they are indexed here without a
    // check.
    void add(std::int32_t hunk, std::int32_t first, std::int32_t end)
    {
        m_hunk = hunk;
        m_first = first;
        m_end = end;
        std::int32_t r = first;
        while (r < end) {
            const bool context = m_rows[r].kind == DiffRowKind::Context;
            std::int32_t b = r + 1;
            while (b < end && (m_rows[b].kind == DiffRowKind::Context) == context)
                ++b;
            if (context)
                addContextRun(r, b);
            else if (m_options.split)
                addChangeBlocks(r, b);
            else
                for (std::int32_t i = r; i < b; ++i)
                    addSingle(i, -1);
            r = b;
        }
    }

private:
    void addLine(DisplayRowKind kind, std::int32_t left, std::int32_t right)
    {
        DisplayRow& row = m_out.emplaceBack();
        row.kind = kind;
        row.leftRow = left;
        row.rightRow = right;
        row.hunkIndex = m_hunk;
    }

    void addSingle(std::int32_t left, std::int32_t right) { addLine(DisplayRowKind::Single, left, right); }
    void addPair(std::int32_t left, std::int32_t right) { addLine(DisplayRowKind::Pair, left, right); }

    // Context is one DiffRow even in the split layout, so both sides name the same index.
    void addShown(std::int32_t from, std::int32_t to)
    {
        for (std::int32_t i = from; i < to; ++i) {
            if (m_options.split)
                addPair(i, i);
            else
                addSingle(i, -1);
        }
    }

    // `runStart` is kept beside `hiddenStart` because the key is made from the run's first row,
    // not from the first hidden one: with three lines kept, a run from row 20 hides from row 23
    // but opens by 20.
    void addFold(std::int32_t runStart, std::int32_t hiddenStart, std::int32_t count)
    {
        DisplayRow row;
        row.kind = DisplayRowKind::Fold;
        row.hunkIndex = m_hunk;
        row.hiddenStart = hiddenStart;
        row.hiddenCount = count;
        row.runStart = runStart;
        row.label = foldLabel(count);
        m_out.append(row);
    }

    // A context run keeps `m_context` lines next to each change it touches.
    void addContextRun(std::int32_t a, std::int32_t b)
    {
        const std::int32_t len = b - a;
        const std::int32_t c = m_context;
        // A run no longer than the context kept has nothing to hide. From here on c < len, so the
        // folds at a hunk's edge hide at least one row.
        if (!m_options.trimContext || c >= len || m_expanded.contains(foldKey(m_hunk, a))) {
            addShown(a, b);
            return;
        }
        // A run at the hunk's edge touches a change on one side only and keeps lines just there:
        // ten rows opening a hunk, with c = 3, hide seven and show the last three.
        const bool atStart = a == m_first;
        const bool atEnd = b == m_end;
        if (atStart && !atEnd) {
            addFold(a, a, len - c);
            addShown(b - c, b);
        } else if (atEnd && !atStart) {
            addShown(a, a + c);
            addFold(a, a + c, len - c);
        } else if (2 * c < len) {
            // Ten rows between two changes, with c = 3, show three, hide four and show three. A
            // hunk that is all context is treated the same way.
            addShown(a, a + c);
            addFold(a, a + c, len - 2 * c);
            addShown(b - c, b);
        } else {
            // The two kept ends meet or overlap, as with five rows and c = 3, so adding them
            // separately would repeat rows.
            addShown(a, b);
        }
    }

    // Removed lines face the added lines that follow them, by position; a
    // surplus on either side faces an empty cell.
    void addChangeBlocks(std::int32_t x, std::int32_t y)
    {
        // Each pass takes one block of removed rows and then added rows. Removed rows 4 to 6
        // before added rows 7 and 8 give the pairs (4, 7) and (5, 8), then 6 alone. Added rows
        // that come first form a block of their own and are not paired with removed rows after
        // them.
        std::int32_t s = x;
        while (s < y) {
            std::int32_t k = s;
            while (k < y && m_rows[k].kind == DiffRowKind::Removed)
                ++k;
            std::int32_t m = k;
            while (m < y && m_rows[m].kind == DiffRowKind::Added)
                ++m;
            const std::int32_t removed = k - s;
            const std::int32_t added = m - k;
            const std::int32_t pairs = std::min(removed, added);
            for (std::int32_t i = 0; i < pairs; ++i)
                addPair(s + i, k + i);
            for (std::int32_t i = pairs; i < removed; ++i)
                addSingle(s + i, -1);
            for (std::int32_t i = pairs; i < added; ++i)
                addSingle(-1, k + i);
            // Moves on by at least one row, so the loop ends even if a row were neither removed
            // nor added.
            s = std::max(m, s + 1);
        }
    }

    // The references are borrowed: the file, options, key set and output list must outlive the
    // builder.
    const QList<DiffRow>& m_rows;
    const ViewOptions& m_options;
    const QSet<std::uint64_t>& m_expanded;
    QList<DisplayRow>& m_out;
    // At least 1 whatever the options ask, so a fold within a hunk has a shown line beside it.
    const std::int32_t m_context;
    std::int32_t m_hunk = 0;
    std::int32_t m_first = 0;
    std::int32_t m_end = 0;
};

}  // namespace

std::uint64_t foldKey(std::int32_t hunk, std::int32_t runStart)
{
    const std::uint64_t high = hunk == -1 ? kWholeFileHigh : static_cast<std::uint32_t>(hunk + 1);
    // Run 12 of hunk 0 gives 0x10000000C.
    return (high << 32) | static_cast<std::uint32_t>(runStart);
}

QString foldLabel(std::int32_t hiddenCount)
{
    return QStringLiteral("\u22EF %1 line%2 hidden \u00B7 click to expand")
        .arg(QString::number(hiddenCount), hiddenCount == 1 ? QString() : QStringLiteral("s"));
}

QSet<std::uint64_t> allFoldKeys(const FileRows* file)
{
    QSet<std::uint64_t> keys{foldKey(-1, 0)};
    if (!file)
        return keys;
    const std::int32_t rowCount = static_cast<std::int32_t>(file->rows.size());
    for (qsizetype h = 0; h < file->hunks.size(); ++h) {
        const DiffHunk& hunk = file->hunks[h];
        const std::int32_t end = std::min(hunk.endRow, rowCount);
        bool inRun = false;
        for (std::int32_t r = std::max(0, hunk.firstRow); r < end; ++r) {
            const bool context = file->rows[r].kind == DiffRowKind::Context;
            // Only a run's first row makes a key. Runs too short to fold get one too, which does
            // no harm, as keys are only looked up.
            if (context && !inRun)
                keys.insert(foldKey(static_cast<std::int32_t>(h), r));
            inRun = context;
        }
    }
    return keys;
}

QSet<std::uint64_t> foldKeysShowing(const FileRows& file, std::int32_t hunk, std::int32_t row)
{
    if (hunk < 0 || hunk >= file.hunks.size())
        return {};
    const DiffHunk& h = file.hunks[hunk];
    const std::int32_t first = std::max(0, h.firstRow);
    const std::int32_t end = std::min(h.endRow, static_cast<std::int32_t>(file.rows.size()));
    if (row < first || row >= end)
        return {};
    // A changed row can be hidden only by the whole-file fold, so this key is enough for it.
    QSet<std::uint64_t> keys{foldKey(-1, 0)};
    if (file.rows[row].kind != DiffRowKind::Context)
        return keys;
    // A run is named by its first row (HunkRows::addContextRun).
    std::int32_t runStart = row;
    while (runStart > first && file.rows[runStart - 1].kind == DiffRowKind::Context)
        --runStart;
    keys.insert(foldKey(hunk, runStart));
    return keys;
}

ViewOptions viewOptionsFor(const FileRows& file, bool split, bool trimContext)
{
    ViewOptions options;
    options.split = split;
    options.trimContext = trimContext;
    options.contextLines = 3;
    options.collapseWholeFile = file.whitespaceOnly || file.lineEndingOnly;
    // The line-ending label wins when both verdicts are set.
    options.collapseLabel = file.lineEndingOnly ? QStringLiteral("Line-ending only \u00B7 click to expand")
                                                : QStringLiteral("Whitespace-only changes \u00B7 click to expand");
    return options;
}

QList<DisplayRow> buildDisplayRows(const FileRows* file, const ViewOptions& options,
                                   const QSet<std::uint64_t>& expanded)
{
    QList<DisplayRow> out;
    if (!file)
        return out;
    if (options.collapseWholeFile && !expanded.contains(foldKey(-1, 0))) {
        DisplayRow fold;
        fold.kind = DisplayRowKind::Fold;
        // With `runStart` left at 0, this fold's own fields give foldKey(-1, 0), the key tested
        // above.
        fold.hunkIndex = -1;
        fold.hiddenCount = static_cast<std::int32_t>(file->rows.size());
        fold.label = options.collapseLabel;
        out.append(fold);
        return out;
    }
    // Enough room when hunks share no rows: a row yields at most one display row, and a fold
    // replaces at least one.
    out.reserve(file->rows.size() + file->hunks.size());
    HunkRows builder(*file, options, expanded, out);
    const std::int32_t rowCount = static_cast<std::int32_t>(file->rows.size());
    for (qsizetype h = 0; h < file->hunks.size(); ++h) {
        const DiffHunk& hunk = file->hunks[h];
        DisplayRow header;
        header.kind = DisplayRowKind::HunkHeader;
        header.hunkIndex = static_cast<std::int32_t>(h);
        header.label = hunk.headerText;
        out.append(header);
        // A record built elsewhere may name rows it does not have.
        const std::int32_t first = std::clamp(hunk.firstRow, 0, rowCount);
        const std::int32_t end = std::clamp(hunk.endRow, first, rowCount);
        builder.add(static_cast<std::int32_t>(h), first, end);
    }
    return out;
}

}  // namespace patch
