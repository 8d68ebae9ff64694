/*
 * Prints one file's rows with the style spans a colouring pass gave them, as text or as JSON. Both
 * forms name the definition and how the pass ended, then look up each row's old and new side by
 * the row's index, so the colouring must belong to the same `built`. Without styles the rows are
 * still printed, only with no spans.
 */
#include "syntaxreport.h"

#include "jsonstream.h"

#include "scan/displaytext.h"
#include "syntax/stylenames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace patch::tool {

namespace {

// Plain shares the return after the switch with a value outside the enumerators, so there is
// always a word to print.
QString endName(ColouringEnd end)
{
    switch (end) {
    case ColouringEnd::Coloured:
        return QStringLiteral("coloured");
    case ColouringEnd::TooSlow:
        return QStringLiteral("too slow, plain");
    case ColouringEnd::Stopped:
        return QStringLiteral("stopped");
    case ColouringEnd::Plain:
        break;
    }
    return QStringLiteral("plain");
}

QString sideText(StyleSpanRange spans)
{
    QString out;
    for (const StyleSpan& s : spans) {
        if (!out.isEmpty())
            out += QStringLiteral(", ");
        out += syntaxStyleName(s.style) + u' ' + QString::number(s.start) + u'+' + QString::number(s.length);
    }
    return out;
}

// Compares span by span in order, not by the colours that result: 0+6 differs from 0+3 and 3+3 in
// the same style. Two empty sides are equal. The size check comes first because the loop indexes
// both ranges by the size of `a`.
bool sameSpans(StyleSpanRange a, StyleSpanRange b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const StyleSpan& x = a.first[i];
        const StyleSpan& y = b.first[i];
        if (x.start != y.start || x.length != y.length || x.style != y.style)
            return false;
    }
    return true;
}

// The second element is a length, not an end offset. An empty side gives an empty array.
QJsonArray sideJson(StyleSpanRange spans)
{
    QJsonArray out;
    for (const StyleSpan& s : spans)
        out.append(QJsonArray{s.start, static_cast<int>(s.length), QString(syntaxStyleName(s.style))});
    return out;
}

// A side without a line number takes six blanks, so the signs stay in one column.
QString number(std::int32_t n)
{
    return n > 0 ? QString::number(n).rightJustified(6) : QString(6, u' ');
}

}  // namespace

QByteArray syntaxText(const DiffFile& file, const FileRows& built, int index, const Colouring& colouring)
{
    QString out = QStringLiteral("file %1: %2\n").arg(QString::number(index), escapedText(file.displayPath()));
    out += QStringLiteral("syntax: %1 (%2)\n")
               .arg(colouring.definition.isEmpty() ? QStringLiteral("none") : escapedText(colouring.definition),
                    endName(colouring.end));
    // Borrowed from `colouring`, which keeps ownership; null means there are no spans for any row.
    const RowStyles* styles = colouring.styles.get();
    for (const DiffHunk& h : built.hunks) {
        out += escapedText(h.headerText) + u'\n';
        // The second bound ends the walk at the last row when a hunk's endRow lies beyond the
        // list.
        for (std::int32_t r = h.firstRow; r < h.endRow && r < built.rows.size(); ++r) {
            const DiffRow& row = built.rows[r];
            out += number(row.oldLine) + u' ' + number(row.newLine) + u' ' + rowSign(row.kind) + u' '
                + escapedText(row.text) + u'\n';
            if (!styles)
                continue;
            const StyleSpanRange oldSide = styles->of(r, RowSide::Old);
            const StyleSpanRange newSide = styles->of(r, RowSide::New);
            // Only a context row may merge its sides into one line. On other rows a line keeps its
            // "old" or "new" label even if both sides agree.
            if (row.kind == DiffRowKind::Context && sameSpans(oldSide, newSide)) {
                if (!oldSide.isEmpty())
                    out += QStringLiteral("  both: ") + sideText(oldSide) + u'\n';
                continue;
            }
            if (!oldSide.isEmpty())
                out += QStringLiteral("  old: ") + sideText(oldSide) + u'\n';
            if (!newSide.isEmpty())
                out += QStringLiteral("  new: ") + sideText(newSide) + u'\n';
        }
    }
    return out.toUtf8();
}

// Walks all rows rather than the hunks and never merges sides. Missing styles and a side without
// spans both give an empty array, so "end" is what tells how the pass went.
QByteArray syntaxJson(const DiffFile& file, const FileRows& built, int index, const Colouring& colouring)
{
    QJsonObject o;
    o.insert(QLatin1String("index"), index);
    o.insert(QLatin1String("path"), file.displayPath());
    o.insert(QLatin1String("definition"), colouring.definition);
    o.insert(QLatin1String("end"), endName(colouring.end));
    QJsonArray rows;
    const RowStyles* styles = colouring.styles.get();
    for (qsizetype r = 0; r < built.rows.size(); ++r) {
        const DiffRow& row = built.rows[r];
        QJsonObject j;
        j.insert(QLatin1String("kind"), QString(rowSign(row.kind)));
        j.insert(QLatin1String("old"), row.oldLine);
        j.insert(QLatin1String("new"), row.newLine);
        j.insert(QLatin1String("text"), row.text);
        j.insert(QLatin1String("oldSpans"), styles ? sideJson(styles->of(r, RowSide::Old)) : QJsonArray());
        j.insert(QLatin1String("newSpans"), styles ? sideJson(styles->of(r, RowSide::New)) : QJsonArray());
        rows.append(j);
    }
    o.insert(QLatin1String("rows"), rows);
    return asciiJson(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

}  // namespace patch::tool
