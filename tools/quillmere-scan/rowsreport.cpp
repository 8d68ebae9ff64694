/*
 * Turns the rows built for one file into bytes to print, as JSON or as plain text, either raw and
 * in order or as the visible rows of one layout. Both JSON forms extend one shared head object,
 * and both text forms begin with the same head lines. Visible rows refer to raw rows by their
 * index in `built.rows`, so the display list must have been made from the same `built`. No state
 * is kept between calls.
 */
#include "rowsreport.h"

#include "jsonstream.h"

#include "materialize/filerows.h"
#include "scan/displaytext.h"
#include "scan/labels.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace patch::tool {

namespace {

// Single shares the return after the switch with a value outside the enumerators, so the name is
// never empty.
QString kindName(DisplayRowKind kind)
{
    switch (kind) {
    case DisplayRowKind::HunkHeader:
        return QStringLiteral("header");
    case DisplayRowKind::Pair:
        return QStringLiteral("pair");
    case DisplayRowKind::Fold:
        return QStringLiteral("fold");
    case DisplayRowKind::Single:
        break;
    }
    return QStringLiteral("single");
}

// The rows' own note, else the one the scan recorded.
QString shownNote(const DiffFile& file, const FileRows& built)
{
    return built.note.isEmpty() ? file.note() : built.note;
}

// The keys common to rowsJson and displayJson; each adds its own to the returned object.
// QJsonObject keeps its keys sorted, so the order of the inserts does not show in the output.
QJsonObject fileHead(const DiffFile& file, const FileRows& built, int index)
{
    QJsonObject o;
    o.insert(QLatin1String("index"), index);
    o.insert(QLatin1String("path"), file.displayPath());
    o.insert(QLatin1String("encoding"), built.encoding);
    o.insert(QLatin1String("note"), shownNote(file, built));
    o.insert(QLatin1String("parseFailed"), built.parseFailed);
    // Either stage may have cut the file short, so a cut in the scan shows even when the rows
    // themselves were built in full.
    o.insert(QLatin1String("truncated"), file.truncated || built.truncated);
    o.insert(QLatin1String("noTextChanges"), built.noTextChanges);
    o.insert(QLatin1String("lineEndingOnly"), built.lineEndingOnly);
    o.insert(QLatin1String("whitespaceOnly"), built.whitespaceOnly);
    o.insert(QLatin1String("longestLine"), built.longestLine);
    o.insert(QLatin1String("widestLine"), built.widestLine);
    return o;
}

QByteArray toJson(const QJsonObject& o)
{
    // ASCII, as the scan's report. A row that begins with U+FEFF keeps it
    // so too: written raw, the toolkit's own JSON reader would drop it from
    // the start of a string.
    return asciiJson(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

// The text with its changed spans marked as a word diff does.
QString marked(const FileRows& built, const DiffRow& row)
{
    // Spans are half-open [start, end) offsets into the raw text and must come in ascending order
    // without overlap, since each plain piece runs from the last end to the next start. An added
    // row "foo bar baz" with the span 4 to 7 gives "foo {+bar+} baz".
    const SpanView spans = built.spansOf(row);
    if (spans.isEmpty())
        return row.text;
    const bool removed = row.kind == DiffRowKind::Removed;
    const QString open = removed ? QStringLiteral("[-") : QStringLiteral("{+");
    const QString close = removed ? QStringLiteral("-]") : QStringLiteral("+}");
    QString out;
    qsizetype at = 0;
    for (const auto& [start, end] : spans) {
        out += row.text.mid(at, start - at) + open + row.text.mid(start, end - start) + close;
        at = end;
    }
    return out + row.text.mid(at);
}

// Zero or less prints as six blanks, which keeps the columns in line for a side without a number.
// A number of seven digits is not cut and pushes the rest of its line right.
QString number(std::int32_t n)
{
    return n > 0 ? QString::number(n).rightJustified(6) : QString(6, u' ');
}

// "   old    new s text", and the marker line after a row that has one.
QString rowLine(const FileRows& built, const DiffRow& row)
{
    // Marking comes before escaping because the span offsets count in the raw text, and an escape
    // may change its length.
    QString line = number(row.oldLine) + u' ' + number(row.newLine) + u' ' + rowSign(row.kind) + u' '
        + escapedText(marked(built, row)) + u'\n';
    if (row.noNewlineAtEnd)
        line += QStringLiteral("\\ No newline at end of file\n");
    return line;
}

QString headLines(const DiffFile& file, const FileRows& built, int index)
{
    // The three values go into one arg() call, which fills the places in a single pass. With
    // chained calls, a path that holds "%3" would be taken for a place to fill.
    QString out = QStringLiteral("file %1: %2 (%3)\n")
                      .arg(QString::number(index), escapedText(file.displayPath()),
                           built.encoding.isEmpty() ? QStringLiteral("no encoding") : built.encoding);
    const QString note = shownNote(file, built);
    // The label depends on parseFailed alone, so a note taken from the scan is also called a parse
    // error when the rows failed to parse.
    if (!note.isEmpty())
        out += (built.parseFailed ? QStringLiteral("parse error: ") : QStringLiteral("note: ")) + escapedText(note) + u'\n';
    return out;
}

// Returns null for an index outside the rows, so callers test the pointer instead of the range.
// The pointer leads into `built.rows` and lasts only as long as that list is unchanged.
const DiffRow* rowAt(const FileRows& built, std::int32_t index)
{
    return index >= 0 && index < built.rows.size() ? &built.rows[index] : nullptr;
}

}  // namespace

// Rows are one flat list, and a hunk points into it by firstRow and endRow, where endRow is one
// past its last row: 0 and 5 cover rows 0 to 4.
QByteArray rowsJson(const DiffFile& file, const FileRows& built, int index)
{
    QJsonObject o = fileHead(file, built, index);
    QJsonArray hunks;
    for (const DiffHunk& h : built.hunks) {
        QJsonObject j;
        j.insert(QLatin1String("oldStart"), h.oldStart);
        j.insert(QLatin1String("oldCount"), h.oldCount);
        j.insert(QLatin1String("newStart"), h.newStart);
        j.insert(QLatin1String("newCount"), h.newCount);
        j.insert(QLatin1String("headerText"), h.headerText);
        j.insert(QLatin1String("sectionHeading"), h.sectionHeading);
        j.insert(QLatin1String("firstRow"), h.firstRow);
        j.insert(QLatin1String("endRow"), h.endRow);
        hunks.append(j);
    }
    QJsonArray rows;
    for (const DiffRow& r : built.rows) {
        QJsonArray spans;
        // Each pair is start and end, unlike the start and length that the syntax report writes.
        for (const auto& [start, end] : built.spansOf(r))
            spans.append(QJsonArray{start, end});
        QJsonObject j;
        j.insert(QLatin1String("kind"), QString(rowSign(r.kind)));
        j.insert(QLatin1String("old"), r.oldLine);
        j.insert(QLatin1String("new"), r.newLine);
        j.insert(QLatin1String("text"), r.text);
        j.insert(QLatin1String("spans"), spans);
        j.insert(QLatin1String("noNewline"), r.noNewlineAtEnd);
        rows.append(j);
    }
    o.insert(QLatin1String("hunks"), hunks);
    o.insert(QLatin1String("rows"), rows);
    return toJson(o);
}

// Walks the rows through their hunks, so a row outside every hunk is not printed here though
// rowsJson lists it. A file without hunks gives the head lines alone.
QByteArray rowsText(const DiffFile& file, const FileRows& built, int index)
{
    QString out = headLines(file, built, index);
    for (const DiffHunk& h : built.hunks) {
        out += escapedText(h.headerText) + u'\n';
        for (std::int32_t r = h.firstRow; r < h.endRow; ++r)
            if (const DiffRow* row = rowAt(built, r))
                out += rowLine(built, *row);
    }
    return out.toUtf8();
}

// Left and right are written as indices, without the rows' text. The hidden and run keys exist
// only on folds, so a reader has to look at the kind first.
QByteArray displayJson(const DiffFile& file, const FileRows& built, int index, bool split, const QList<DisplayRow>& rows)
{
    QJsonObject o = fileHead(file, built, index);
    o.insert(QLatin1String("layout"), split ? QStringLiteral("split") : QStringLiteral("unified"));
    QJsonArray list;
    for (const DisplayRow& r : rows) {
        QJsonObject j;
        j.insert(QLatin1String("kind"), kindName(r.kind));
        j.insert(QLatin1String("hunk"), r.hunkIndex);
        j.insert(QLatin1String("left"), r.leftRow);
        j.insert(QLatin1String("right"), r.rightRow);
        j.insert(QLatin1String("label"), r.label);
        if (r.kind == DisplayRowKind::Fold) {
            j.insert(QLatin1String("hiddenStart"), r.hiddenStart);
            j.insert(QLatin1String("hiddenCount"), r.hiddenCount);
            j.insert(QLatin1String("runStart"), r.runStart);
        }
        list.append(j);
    }
    o.insert(QLatin1String("rows"), list);
    return toJson(o);
}

QByteArray displayText(const DiffFile& file, const FileRows& built, int index, bool split, const QList<DisplayRow>& rows)
{
    QString out = headLines(file, built, index);
    for (const DisplayRow& r : rows) {
        // Headers and folds are finished inside the switch, where `continue` moves on to the next
        // visible row; Single and Pair leave it to have their raw rows looked up.
        switch (r.kind) {
        case DisplayRowKind::HunkHeader:
            out += escapedText(r.label) + u'\n';
            continue;
        case DisplayRowKind::Fold:
            out += QString(15, u' ') + escapedText(r.label) + u'\n';
            continue;
        case DisplayRowKind::Single:
        case DisplayRowKind::Pair:
            break;
        }
        const DiffRow* left = rowAt(built, r.leftRow);
        const DiffRow* right = rowAt(built, r.rightRow);
        // The unified layout prints the left index only, so a visible row without a valid one
        // prints nothing.
        if (!split) {
            if (left)
                out += rowLine(built, *left);
            continue;
        }
        // "  old s text" on the left, "  new s text" on the right.
        const QString leftCell =
            left ? number(left->oldLine) + u' ' + rowSign(left->kind) + u' ' + escapedText(marked(built, *left)) : QString();
        const QString rightCell =
            right ? number(right->newLine) + u' ' + rowSign(right->kind) + u' ' + escapedText(marked(built, *right)) : QString();
        // The left cell is padded to 60 characters but not cut, so a longer one moves the bar to
        // the right. An empty left cell becomes 60 blanks, which keeps the right side in its
        // column.
        out += leftCell.leftJustified(60) + QStringLiteral(" | ") + rightCell + u'\n';
    }
    return out.toUtf8();
}

}  // namespace patch::tool
