/*
 * Makes patch text visible or shorter before display. markedText and escapedText share one walk,
 * rewritten, and give it a test that picks characters and a writer for their replacements; the
 * test comes from scan/hiddenchars.h, and escapedText widens it. cutText works apart from them and
 * counts UTF-16 units.
 */
#include "scan/displaytext.h"

namespace patch {

namespace {

// How many units at `text[i]` escapedText rewrites as one.
int escapeLength(QStringView text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    // A backslash is escaped too, so that a literal "\n" in the text (printed "\\n") stays
    // distinct from a line feed.
    if (u == u'\t' || u == u'\\')
        return 1;
    return markLength(text, i);
}

// `text` with each character `length` picks (its units from i on: 0 for
// none) replaced by what `write` appends to the result for it; the text
// itself, not copied, when `length` picks none.
template <typename Length, typename Write>
QString rewritten(const QString& text, Length length, Write write)
{
    const QStringView view(text);
    const qsizetype n = text.size();
    qsizetype first = 0;
    while (first < n && length(view, first) == 0)
        ++first;
    if (first == n)
        return text;
    QString out = text.left(first);
    out.reserve(n + 16);
    for (qsizetype i = first; i < n;) {
        const int units = length(view, i);
        if (units > 0) {
            // One replacement covers all `units` units, so a character stored as a surrogate pair
            // is written once.
            write(out, markedCode(view, i));
            i += units;
        } else {
            out += text.at(i);
            ++i;
        }
    }
    return out;
}

// `digits` is a minimum, padded with zeros: with 4, 0x7 gives "0007" and 0xE0041 gives "e0041".
QString hex(char32_t value, int digits)
{
    return QStringLiteral("%1").arg(static_cast<uint>(value), digits, 16, QLatin1Char('0'));
}

}  // namespace

QString markName(char32_t code)
{
    return QStringLiteral("U+") + hex(code, 4).toUpper();
}

QString markedText(const QString& text)
{
    return rewritten(text, markLength, [](QString& out, char32_t c) {
        out += QLatin1Char('[') + markName(c) + QLatin1Char(']');
    });
}

QString escapedText(const QString& text)
{
    return rewritten(text, escapeLength, [](QString& out, char32_t c) {
        out += QLatin1Char('\\');
        switch (c) {
        case u'\a': out += QLatin1Char('a'); break;
        case u'\b': out += QLatin1Char('b'); break;
        case u'\t': out += QLatin1Char('t'); break;
        case u'\n': out += QLatin1Char('n'); break;
        case u'\v': out += QLatin1Char('v'); break;
        case u'\f': out += QLatin1Char('f'); break;
        case u'\r': out += QLatin1Char('r'); break;
        case u'\\': out += QLatin1Char('\\'); break;
        default:
            // The widths are fixed, so a digit that follows in the text cannot be read as part of
            // the escape: 0x1B then "7" gives "\0337".
            if (c <= 0x7F)
                out += QStringLiteral("%1").arg(static_cast<uint>(c), 3, 8, QLatin1Char('0'));
            else if (c <= 0xFFFF)
                out += QLatin1Char('u') + hex(c, 4);
            else
                out += QLatin1Char('U') + hex(c, 8);
        }
    });
}

QString cutText(const QString& text, qsizetype max)
{
    // Shared, not copied, when it is short enough.
    return text.size() <= max ? text : cutText(QStringView(text), max);
}

QString cutText(QStringView text, qsizetype max)
{
    if (text.size() <= max)
        return text.toString();
    qsizetype keep = max;
    // With max 4, "abc" and a surrogate pair (5 units) keep 3 units plus the ellipsis. With max 0
    // nothing precedes the cut, hence the first test.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep).toString() + QChar(0x2026);
}

}  // namespace patch
