#include "header/commitcard.h"

#include "header/detailfit.h"
#include "header/messagetext.h"
#include "scan/commitmeta.h"
#include "scan/displaytext.h"
#include "theme/plaintext.h"
#include "theme/themedcontrols.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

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

// The "Message" chip: flat, muted while the panel is closed, accent on a
// tinted ground while it is open, with a ring while it has the focus (it is
// the card's one stop of the Tab chain; Space opens and closes the panel).
class MessageChip : public QPushButton {
public:
    explicit MessageChip(QWidget* parent) : QPushButton(QStringLiteral("Message"), parent)
    {
        setFlat(true);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void setLook(UiScale scale, bool dark)
    {
        m_scale = scale;
        m_dark = dark;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return QSize(fm.horizontalAdvance(text()) + 2 * m_scale.px(8), fm.height() + 2 * m_scale.px(3));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        const qreal radius = m_scale.px(3);
        p.setPen(Qt::NoPen);
        if (isChecked())
            p.setBrush(accentTint(m_dark));
        else
            p.setBrush(underMouse() ? hover(m_dark) : QColor(Qt::transparent));
        p.drawRoundedRect(r, radius, radius);
        if (hasFocus()) {
            p.setPen(QPen(accent(m_dark), std::max(1, m_scale.px(1))));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, radius, radius);
        }
        p.setPen(isChecked() ? accent(m_dark) : mutedText(m_dark));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    UiScale m_scale;
    bool m_dark = false;
};

// The whole message: read-only, selectable by mouse and keys (Ctrl+C and
// the context menu's Copy copy the selection), wrapped at its width, in the
// monospace font so indented blocks and tables keep their columns; its
// scroll bar and menu in the theme's colours.
class MessagePanel : public QPlainTextEdit {
public:
    explicit MessagePanel(QWidget* parent) : QPlainTextEdit(parent)
    {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setFrameShape(QFrame::NoFrame);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        useThemedControls(verticalScrollBar());
    }

    void setDark(bool dark) { m_dark = dark; }

    // As tall as `lines` lines of the text's font, laid out as the panel
    // lays them out.
    int heightFor(int lines) const
    {
        const QTextBlock first = document()->firstBlock();
        const QRectF box = document()->documentLayout()->blockBoundingRect(first);
        const int lineCount = std::max(1, first.layout() ? first.layout()->lineCount() : 1);
        const qreal perLine = box.height() > 0 ? box.height() / lineCount : QFontMetricsF(font()).lineSpacing();
        const QMargins m = contentsMargins();
        return int(std::ceil(lines * perLine + 2 * document()->documentMargin())) + m.top() + m.bottom();
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The menu runs its own event loop; the card may go meanwhile.
        QPointer<QMenu> menu = createStandardContextMenu(event->pos());
        applyMenuLook(menu, m_dark);
        menu->exec(event->globalPos());
        delete menu;
    }

private:
    bool m_dark = false;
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

    m_messageChip = new MessageChip(this);
    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(0);
    topRow->addWidget(m_subjectButton, 1);
    topRow->addWidget(m_messageChip, 0);

    m_messagePanel = new MessagePanel(this);
    m_messagePanel->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(topRow);
    layout->addWidget(m_detailsRow, 0);
    layout->addWidget(m_messagePanel, 0);

    connect(m_subjectButton, &QPushButton::clicked, this, &CommitCard::toggle);
    connect(m_messageChip, &QPushButton::toggled, this, &CommitCard::setMessageOpen);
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
    m_messageChip->setFont(small);
    m_messagePanel->setFont(monoFont(scale));
    m_detailsLayout->setSpacing(scale.px(10));
    applyLook();
    fitDetails();
    refreshMessage();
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
    m_messageOf = nullptr;
    m_matchOf = nullptr;
    m_messageWhole.clear();
    m_messagePanel->clear();
    hide();
}

void CommitCard::setMessageOpen(bool open)
{
    if (open == m_messageOpen)
        return;
    m_messageOpen = open;
    refreshMessage();
}

void CommitCard::setMessage(const CommitInfo* commit, const QString& body, bool cut)
{
    if (!commit || commit != m_commit)
        return;
    // The whole message as the commit holds it: the subject's paragraph,
    // then the body. A log's message holds its subject line itself.
    const QString subject = cleanSubject(commit->subject);
    QString whole = body;
    m_bodyStart = 0;
    if (!commit->message.withSubject) {
        whole = body.isEmpty() ? subject : subject + QStringLiteral("\n\n") + body;
        m_bodyStart = whole.size() - body.size();
    }
    m_messageOf = commit;
    m_messageWhole = whole;
    m_messagePanel->setPlainText(shownMessage(whole, cut));
    refreshMessage();
    selectMessageMatch();
}

void CommitCard::showMessageMatch(const CommitInfo* commit, qsizetype start, qsizetype length)
{
    m_matchOf = commit;
    m_matchStart = start;
    m_matchLength = length;
    setMessageOpen(true);
    selectMessageMatch();
}

void CommitCard::selectMessageMatch()
{
    if (!m_matchOf || m_matchOf != m_commit || m_messageOf != m_commit)
        return;
    m_matchOf = nullptr;
    const ShownRange range = shownMessageRange(m_messageWhole, m_bodyStart + m_matchStart, m_matchLength);
    if (range.start < 0)
        return;
    QTextCursor cursor(m_messagePanel->document());
    cursor.setPosition(int(range.start));
    cursor.setPosition(int(range.start + range.length), QTextCursor::KeepAnchor);
    m_messagePanel->setTextCursor(cursor);
    m_messagePanel->ensureCursorVisible();
}

void CommitCard::setMessageNote(const CommitInfo* commit, const QString& note)
{
    if (!commit || commit != m_commit)
        return;
    m_messageOf = commit;
    m_messageWhole.clear();
    m_matchOf = nullptr;
    m_messagePanel->setPlainText(note);
    refreshMessage();
}

QWidget* CommitCard::messageChip() const
{
    return m_messageChip;
}

QString CommitCard::shownMessageText() const
{
    return m_messagePanel->toPlainText();
}

bool CommitCard::copyMessageSelection()
{
    if (!m_messagePanel->isVisible() || !m_messagePanel->hasFocus())
        return false;
    m_messagePanel->copy();
    return true;
}

void CommitCard::refreshMessage()
{
    const QSignalBlocker quiet(m_messageChip);
    m_messageChip->setChecked(m_messageOpen);
    m_messageChip->setToolTip(plainToolTip(m_messageOpen ? QStringLiteral("Hide the commit message")
                                                         : QStringLiteral("Show the whole commit message")));
    const bool shown = m_messageOpen && m_commit;
    if (shown && m_messageOf != m_commit) {
        // The panel holds no commit's text until the new one comes: a
        // commit shown again before then is asked for again.
        m_messagePanel->clear();
        m_messageOf = nullptr;
        emit messageWanted(m_commit);
    }
    // Up to kPanelLines lines tall; a longer message scrolls.
    constexpr int kPanelLines = 8;
    const int blocks = std::max(1, m_messagePanel->document()->blockCount());
    auto* panel = static_cast<MessagePanel*>(m_messagePanel);
    panel->setFixedHeight(panel->heightFor(std::min(blocks, kPanelLines)));
    panel->setVisible(shown);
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
    refreshMessage();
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
    static_cast<MessageChip*>(m_messageChip)->setLook(m_scale, m_dark);
    static_cast<MessagePanel*>(m_messagePanel)->setDark(m_dark);
    setPaletteColors(m_messagePanel, {{QPalette::Base, ui::pane(m_dark)},
                                      {QPalette::Text, ui::text(m_dark)},
                                      {QPalette::Highlight, selection(m_dark)},
                                      {QPalette::HighlightedText, selectionText(m_dark)},
                                      {QPalette::Window, ui::window(m_dark)},
                                      {QPalette::Mid, control(m_dark)}});
    for (QLabel* label : {m_dateLabel, m_shaLabel, m_countsLabel})
        setPaletteColor(label, QPalette::WindowText, mutedText(m_dark));
}

}  // namespace patch::ui
