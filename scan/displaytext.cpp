#include "scan/displaytext.h"

namespace patch {

namespace {

bool needsEscape(char16_t u)
{
    return u == u'\t' || u == u'\\' || isShownAsMark(u);
}

template <typename Pred>
qsizetype firstMatch(const QString& text, Pred pred)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i)
        if (pred(text.at(i).unicode()))
            return i;
    return -1;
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
    const qsizetype first = firstMatch(text, isShownAsMark);
    if (first < 0)
        return text;
    QString out = text.left(first);
    out.reserve(text.size() + 16);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (isShownAsMark(u))
            out += QLatin1Char('[') + markName(u) + QLatin1Char(']');
        else
            out += QChar(u);
    }
    return out;
}

QString escapedText(const QString& text)
{
    const qsizetype first = firstMatch(text, needsEscape);
    if (first < 0)
        return text;
    QString out = text.left(first);
    out.reserve(text.size() + 16);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (!needsEscape(u)) {
            out += QChar(u);
            continue;
        }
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
    }
    return out;
}

QString cutText(const QString& text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype keep = max;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

}  // namespace patch
