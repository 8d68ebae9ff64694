#pragma once
// The details row of a commit card as a test reads it.

#include "header/commitcard.h"

#include <QLabel>
#include <QLayout>
#include <QList>

// The author, date, SHA and counts labels, in row order.
inline QList<QLabel*> cardDetailLabels(const patch::ui::CommitCard& card)
{
    QList<QLabel*> labels;
    const QLabel* any = card.findChild<QLabel*>();
    if (!any)
        return labels;
    const QLayout* row = any->parentWidget()->layout();
    for (int i = 0; i < row->count(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(row->itemAt(i)->widget()))
            labels.append(label);
    }
    return labels;
}
