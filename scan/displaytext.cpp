#include "scan/displaytext.h"

namespace patch {

namespace {

bool needsEscape(char16_t u)
{
    return u == u'\t' || u == u'\\' || isShownAsMark(u);
}

// `text` with each unit `pick` chooses replaced by what `write` appends to
// the result for it; the text itself, not copied, when `pick` chooses none.
template <typename Pick, typename Write>
QString rewritten(const QString& text, Pick pick, Write write)
{
    const qsizetype n = text.size();
    qsizetype first = 0;
    while (first < n && !pick(text.at(first).unicode()))
        ++first;
    if (first == n)
        return text;
    QString out = text.left(first);
    out.reserve(n + 16);
    for (qsizetype i = first; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (pick(u))
            write(out, u);
        else
            out += QChar(u);
    }
    return out;
}

QString hex(unsigned value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

}  // namespace

bool isShownAsMark(char16_t u)
{
    if (u < 0xA0)
        return (u < 0x20 && u != u'\t') || u >= 0x7F;
    return (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)
        || u == 0xFEFF;
}

QString markName(char16_t unit)
{
    return QStringLiteral("U+") + hex(unit, 4).toUpper();
}

QString markedText(const QString& text)
{
    return rewritten(text, isShownAsMark, [](QString& out, char16_t u) {
        out += QLatin1Char('[') + markName(u) + QLatin1Char(']');
    });
}

QString escapedText(const QString& text)
{
    return rewritten(text, needsEscape, [](QString& out, char16_t u) {
        out += QLatin1Char('\\');
        switch (u) {
        case u'\a': out += QLatin1Char('a'); break;
        case u'\b': out += QLatin1Char('b'); break;
        case u'\t': out += QLatin1Char('t'); break;
        case u'\n': out += QLatin1Char('n'); break;
        case u'\v': out += QLatin1Char('v'); break;
        case u'\f': out += QLatin1Char('f'); break;
        case u'\r': out += QLatin1Char('r'); break;
        case u'\\': out += QLatin1Char('\\'); break;
        default:
            if (u <= 0x7F)
                out += QStringLiteral("%1").arg(unsigned(u), 3, 8, QLatin1Char('0'));
            else
                out += QLatin1Char('u') + hex(u, 4);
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
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep).toString() + QChar(0x2026);
}

}  // namespace patch
