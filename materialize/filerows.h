#pragma once
// The rows built for one file: its numbered lines grouped in hunks, with
// what building them found out about the file. A value of its own beside
// the scan's DiffFile; once built it is shared read-only
// (std::shared_ptr<const FileRows>) by the viewer, its model and painter.

#include "scan/records.h"

#include <QList>
#include <QString>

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

// One line of a materialized file. `text` is decoded, without its sign, its
// line feed and trailing carriage return.
struct DiffRow {
    DiffRowKind kind = DiffRowKind::Context;
    std::int32_t oldLine = 0;
    std::int32_t newLine = 0;
    QString text;
    bool noNewlineAtEnd = false;
    QList<std::pair<std::int32_t, std::int32_t>> inlineSpans;  // [start, end) in UTF-16 units
};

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

struct FileRows {
    QList<DiffRow> rows;
    QList<DiffHunk> hunks;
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
