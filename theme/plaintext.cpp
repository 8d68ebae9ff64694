/*
 * Keeps Qt from interpreting outside text: tool-tips that look like markup are escaped, and
 * ampersands in button labels are doubled, so "R&D" becomes "R&&D".
 */
#include "theme/plaintext.h"

#include <QTextDocument>

namespace patch::ui {

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return paragraphToolTip(text);
}

QString paragraphToolTip(const QString& text)
{
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped()
        + QStringLiteral("</p>");
}

QString buttonLabel(const QString& text)
{
    QString label = text;
    label.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return label;
}

}  // namespace patch::ui
