#include "header/commitcard.h"

#include "header/detailfit.h"
#include "scan/commitmeta.h"
#include "scan/displaytext.h"
#include "theme/plaintext.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace patch::ui {

namespace {

// The subject line: flat, left-aligned, elided at the right, with a hover
// wash drawn over the text. The text is stored with every "&" doubled so
// the button grabs no mnemonic, and painted with them single again.
class LeftFlatButton : public QPushButton {
public:
    explicit LeftFlatButton(QWidget* parent) : QPushButton(parent)
    {
        setAttribute(Qt::WA_Hover);
    }

    void setDark(bool dark) { m_dark = dark; update(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(palette().color(QPalette::ButtonText));
        p.setFont(font());
        const QRect r = rect().adjusted(2, 0, -2, 0);
        QString shown = text();
        shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
        shown = QFontMetrics(font()).elidedText(shown, Qt::ElideRight, r.width());
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(hover(m_dark));
            p.drawRoundedRect(rect(), 4, 4);
        }
    }

private:
    bool m_dark = false;
};

// A label of the details row: the row fits its texts to the width it gets
// (header/detailfit.h), so no label holds the window wider than that.
class DetailLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override
    {
        return QSize(labelWidth(text(), QFontMetricsF(font())), QLabel::sizeHint().height());
    }
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
};

QLabel* detailLabel(QWidget* parent, bool selectable)
{
    auto* label = new DetailLabel(parent);
    label->setTextFormat(Qt::PlainText);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

QString cleanAuthor(const QString& author)
{
    // cleanSubject decodes and collapses exactly as a mail header needs; the
    // leading word keeps its "[PATCH ...]" rule from touching a name.
    return cleanSubject(QStringLiteral("x ") + author).mid(2);
}

CommitCard::CommitCard(QWidget* parent) : QWidget(parent)
{
    auto* button = new LeftFlatButton(this);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    // Long subjects are elided, so the button must be allowed to shrink
    // below the width of its text.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_subjectButton = button;

    m_detailsRow = new QWidget(this);
    m_authorLabel = detailLabel(m_detailsRow, true);
    m_dateLabel = detailLabel(m_detailsRow, true);
    m_shaLabel = detailLabel(m_detailsRow, true);
    m_countsLabel = detailLabel(m_detailsRow, false);
    m_detailsLayout = new QHBoxLayout(m_detailsRow);
    m_detailsLayout->setContentsMargins(0, 0, 0, 0);
    m_detailsLayout->setSpacing(m_scale.px(10));
    for (QLabel* label : {m_authorLabel, m_dateLabel, m_shaLabel, m_countsLabel})
        m_detailsLayout->addWidget(label, 0);
    m_detailsLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_subjectButton, 0);
    layout->addWidget(m_detailsRow, 0);

    connect(m_subjectButton, &QPushButton::clicked, this, &CommitCard::toggle);
    m_detailsRow->installEventFilter(this);
    hide();
    setDark(false);
}

void CommitCard::setScale(UiScale hostScale)
{
    const UiScale scale = UiScale::fromHost(hostScale.factor);
    m_scale = scale;
    m_subjectButton->setFont(uiFont(scale));
    const QFont small = smallUiFont(scale);
    for (QLabel* label : {m_authorLabel, m_dateLabel, m_shaLabel, m_countsLabel})
        label->setFont(small);
    m_detailsLayout->setSpacing(scale.px(10));
    applyLook();
    fitDetails();
}

void CommitCard::setDark(bool dark)
{
    m_dark = dark;
    applyLook();
}

void CommitCard::setCommit(const CommitInfo* commit)
{
    m_commit = commit;
    refresh();
}

void CommitCard::clearCommit()
{
    m_commit = nullptr;
    hide();
}

void CommitCard::toggle()
{
    m_collapsed = !m_collapsed;
    refresh();
}

void CommitCard::refresh()
{
    if (!m_commit) {
        hide();
        return;
    }
    const CommitInfo& c = *m_commit;
    // Every text of the card comes from the mail: cut to a sane length and
    // with hidden and direction characters shown as marks.
    const QString subject = shownText(cleanSubject(c.subject));
    const QString marker = m_collapsed ? QStringLiteral("\u25B8  ") : QStringLiteral("\u25BE  ");
    m_subjectButton->setText(buttonLabel(marker + subject));
    m_subjectButton->setToolTip(plainToolTip(subject));

    const QString author = shownText(cleanAuthor(c.author));
    m_details = splitAuthor(author);
    m_details.date = shownText(formatCommitDate(c.date));
    m_details.sha = c.sha.isEmpty() ? QString() : markedText(c.sha.left(8));
    m_authorLabel->setToolTip(author.isEmpty() ? QString() : plainToolTip(author));
    m_dateLabel->setToolTip(plainToolTip(shownText(c.date)));
    m_shaLabel->setToolTip(plainToolTip(shownText(c.sha)));
    m_countsLabel->setText(
        QStringLiteral("+%1 \u2212%2").arg(QString::number(c.added), QString::number(c.removed)));
    fitDetails();

    m_detailsRow->setVisible(!m_collapsed);
    show();
}

bool CommitCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_detailsRow && event->type() == QEvent::Resize) {
        m_rowLaidOut = true;
        fitDetails();
    }
    return QWidget::eventFilter(watched, event);
}

void CommitCard::fitDetails()
{
    // Until the row has a width of its own the texts are whole.
    DetailTexts texts = detailTexts(m_details);
    if (m_rowLaidOut) {
        const QFontMetricsF metrics(m_authorLabel->font());
        const qreal room = m_detailsRow->width() - 3 * m_detailsLayout->spacing()
            - labelWidth(m_countsLabel->text(), metrics);
        texts = patch::ui::fitDetails(m_details, room, metrics);
    }
    m_authorLabel->setText(texts.author);
    m_dateLabel->setText(texts.date);
    m_shaLabel->setText(texts.sha);
}

void CommitCard::applyLook()
{
    setPaletteColor(this, QPalette::Window, ui::window(m_dark));
    setPaletteColor(this, QPalette::WindowText, ui::text(m_dark));
    static_cast<LeftFlatButton*>(m_subjectButton)->setDark(m_dark);
    setPaletteColor(m_subjectButton, QPalette::ButtonText, ui::text(m_dark));
    setPaletteColor(m_authorLabel, QPalette::WindowText, ui::text(m_dark));
    for (QLabel* label : {m_dateLabel, m_shaLabel, m_countsLabel})
        setPaletteColor(label, QPalette::WindowText, mutedText(m_dark));
}

}  // namespace patch::ui
