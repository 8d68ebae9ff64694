#include "header/messagetext.h"

#include "scan/displaytext.h"

#include <QStringView>

namespace patch::ui {

QString shownMessage(const QString& text, bool cut)
{
    const bool tooLong = text.size() > kMaxMessageChars;
    // Cut before marking, so the bound counts the message's own characters.
    QString kept = tooLong ? cutText(text, kMaxMessageChars).chopped(1) : text;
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

}  // namespace patch::ui
