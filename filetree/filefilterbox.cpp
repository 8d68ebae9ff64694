/*
 * Lays out a line edit beside a right-aligned counter and keeps the counter's text and visibility
 * in step with the last two counts given. Rescaling passes the stored counts through the same
 * setter again.
 */
#include "filetree/filefilterbox.h"

#include "settings/commandtable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace patch::ui {

FileFilterBox::FileFilterBox(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(QStringLiteral("Filter files"));
    m_edit->setClearButtonEnabled(true);
    // The shortcut is looked up once, here, so the hint keeps the text it had when the box was
    // built.
    m_edit->setToolTip(QStringLiteral("Filter files") + shortcutHint(commands::kFocusFilter));
    m_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_edit, 1);

    m_countLabel = new QLabel(this);
    m_countLabel->setTextFormat(Qt::PlainText);
    m_countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_countLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(m_countLabel, 0);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCounts(0, 0);
}

void FileFilterBox::applyScale(UiScale hostScale)
{
    const UiScale scale = UiScale::fromHost(hostScale.factor);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(scale.px(6));
    m_edit->setMinimumHeight(scale.px(24));
    setCounts(m_shown, m_total);
}

void FileFilterBox::setCounts(int shown, int total)
{
    m_shown = shown;
    m_total = total;
    // Equal counts give an empty text, which hides the label: 12 of 12 shows nothing, 3 of 12
    // shows "3/12".
    m_countLabel->setText(shown == total ? QString() : QStringLiteral("%1/%2").arg(shown).arg(total));
    m_countLabel->setVisible(!m_countLabel->text().isEmpty());
}

}  // namespace patch::ui
