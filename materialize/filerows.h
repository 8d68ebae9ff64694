#pragma once
// The rows built for one file: its numbered lines grouped in hunks, with
// what building them found out about the file. A value of its own beside
// the scan's DiffFile; once built it is shared read-only
// (std::shared_ptr<const FileRows>) by the viewer, its model and painter.

#include "materialize/limits.h"
#include "scan/records.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace patch {

enum class DiffRowKind : std::uint8_t {
    Context = 0,
    Added = 1,
    Removed = 2,
};

// The sign a row carries in a unified diff: "+", "-" or " " for context.
QChar rowSign(DiffRowKind kind);

// A changed range of a row's text: [start, end) in UTF-16 units.
using InlineSpan = std::pair<std::int32_t, std::int32_t>;

// A run of spans held elsewhere (a row's in its file, or a list); valid as
// long as what holds them is not changed.
class SpanView {
public:
    SpanView() = default;
    SpanView(const InlineSpan* data, qsizetype size) : m_data(data), m_size(size) {}
    SpanView(const QList<InlineSpan>& list) : m_data(list.constData()), m_size(list.size()) {}  // NOLINT

    const InlineSpan* begin() const { return m_data; }
    const InlineSpan* end() const { return m_data + m_size; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const InlineSpan& operator[](qsizetype i) const { return m_data[i]; }
    QList<InlineSpan> toList() const { return QList<InlineSpan>(begin(), end()); }

    friend bool operator==(SpanView a, SpanView b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }
    friend bool operator!=(SpanView a, SpanView b) { return !(a == b); }

private:
    const InlineSpan* m_data = nullptr;
    qsizetype m_size = 0;
};

// One line of a materialized file. `text` is decoded, without its sign, its
// line feed and trailing carriage return. Its inline spans are a run of its
// file's `spans` (FileRows::spansOf), so that a row is one small record and
// one string. The fields are ordered widest first: nothing pads them.
struct DiffRow {
    QString text;
    std::int32_t oldLine = 0;
    std::int32_t newLine = 0;
    std::int32_t firstSpan = 0;   // index in FileRows::spans
    std::uint16_t spanCount = 0;  // at most one span a token
    DiffRowKind kind = DiffRowKind::Context;
    bool noNewlineAtEnd = false;
};
static_assert(kInlineMaxTokens <= UINT16_MAX, "a row's span count is 16 bits");
static_assert(sizeof(DiffRow) == sizeof(QString) + 16, "DiffRow is padded");

struct DiffHunk {
    std::int32_t oldStart = 0;
    std::int32_t oldCount = 0;
    std::int32_t newStart = 0;
    std::int32_t newCount = 0;
    QString headerText;
    QString sectionHeading;
    std::int32_t firstRow = 0;
    std::int32_t endRow = 0;
};

// A changed row whose pair differs in nothing the text shows: only in
// whitespace, or only in the line ending.
struct InvisibleChange {
    std::int32_t row = 0;
    bool whitespace = false;      // the spaces and tabs inside its spans are drawn as marks
    bool carriageReturn = false;  // its line ended in a carriage return and its partner's did not
};

struct FileRows {
    QList<DiffRow> rows;
    QList<DiffHunk> hunks;
    // Every row's inline spans, each row's in one run (the runs in the order
    // the rows were compared).
    QList<InlineSpan> spans;
    // The changed rows drawn with marks for what differs, ascending by row.
    QList<InvisibleChange> invisibleChanges;
    QString encoding;
    // The scan's verdicts as checked against the real lines.
    bool noTextChanges = false;
    bool lineEndingOnly = false;
    bool whitespaceOnly = false;
    bool truncated = false;
    bool parseFailed = false;  // no rows: `note` says why
    QString note;              // shown instead of rows
    std::int32_t longestLine = 0;  // UTF-16 units
    std::int32_t widestLine = 0;   // display columns, tabs every four
    // The byte range the rows were read from.
    std::int64_t sectionStart = 0;
    std::int64_t sectionEnd = 0;

    SpanView spansOf(const DiffRow& row) const { return SpanView(spans.constData() + row.firstSpan, row.spanCount); }
    SpanView spansOf(qsizetype row) const { return spansOf(rows.at(row)); }
    // The marks row `row` is drawn with, or null for none.
    const InvisibleChange* invisibleChangeOf(qsizetype row) const;
    // Gives row `row` the spans `list`, appended to `spans`; its earlier
    // ones, if any, are left unused.
    void setSpans(qsizetype row, SpanView list);
};

// The file has rows to build and `held` (the rows built for it last, or
// null) does not stand for them: a result without rows counts when it says
// why (a note, a failure).
bool needsRows(const DiffFile& file, const FileRows* held);

// The status line of a file without rows: the scan's labels, with what
// building its rows found out (its own note, a failure, checked verdicts)
// when `rows` is set.
QString fileDetailText(const DiffFile& file, const FileRows* rows);

}  // namespace patch

Q_DECLARE_TYPEINFO(patch::DiffRow, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(patch::DiffHunk, Q_RELOCATABLE_TYPE);
