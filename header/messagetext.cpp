#include "header/messagetext.h"

#include "scan/displaytext.h"

#include <QStringView>

#include <algorithm>

namespace patch::ui {

namespace {

// The message's characters that are shown: cut before marking, so the
// bound counts the message's own characters.
QString keptPart(const QString& text)
{
    return text.size() > kMaxMessageChars ? cutText(text, kMaxMessageChars).chopped(1) : text;
}

}  // namespace

QString shownMessage(const QString& text, bool cut)
{
    const bool tooLong = text.size() > kMaxMessageChars;
    QString kept = keptPart(text);
    QString shown;
    shown.reserve(kept.size() + 2);
    qsizetype pos = 0;
    while (pos <= kept.size()) {
        qsizetype lf = kept.indexOf(QLatin1Char('\n'), pos);
        if (lf < 0)
            lf = kept.size();
        if (pos > 0)
            shown.append(QLatin1Char('\n'));
        shown.append(markedText(kept.sliced(pos, lf - pos)));
        pos = lf + 1;
    }
    if (cut || tooLong) {
        if (!shown.isEmpty() && !shown.endsWith(QLatin1Char('\n')))
            shown.append(QLatin1Char('\n'));
        shown.append(QChar(0x2026));
    }
    return shown;
}

ShownRange shownMessageRange(const QString& text, qsizetype start, qsizetype length)
{
    const qsizetype kept = keptPart(text).size();
    if (start < 0 || length < 0 || start >= kept)
        return {};
    const qsizetype end = std::min(kept, start + length);
    // Lines are marked character by character, so what a prefix shows is
    // the start of what the whole shows; the "…" of a cut comes after both.
    const qsizetype shownStart = shownMessage(text.left(start), false).size();
    return {shownStart, shownMessage(text.left(end), false).size() - shownStart};
}

}  // namespace patch::ui
