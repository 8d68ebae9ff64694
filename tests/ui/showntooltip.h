#pragma once
// What the toolkit shows for a tool-tip: rich text when it looks like markup,
// otherwise the text as it stands.

#include <QString>
#include <QTextDocument>

inline QString shownToolTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}
