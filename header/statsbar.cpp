#include "header/statsbar.h"

#include "header/menuplacement.h"
#include "settings/commandtable.h"
#include "settings/settings.h"
#include "theme/plaintext.h"
#include "theme/themedcontrols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace patch::ui {

namespace {

// The narrowest filter box the slot holds (at scale 1).
constexpr int kLeastFilterWidth = 100;

// A flat chip: the active one accent-coloured on a tinted ground with an
// underline, inactive ones muted with a hover fill, the options chip in the
// text colour.
class ChipButton : public QPushButton {
public:
    ChipButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
    {
        setFlat(true);
        // A click on a chip leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);  // repaint when the pointer enters and leaves
    }

    void setScale(UiScale scale)
    {
        m_scale = scale;
        updateGeometry();
        update();
    }
    void setDark(bool dark) { m_dark = dark; update(); }

    // The text with the chip's padding around it, at the bar's scale (the
    // style's own padding is in unscaled pixels); the chip never shrinks
    // below it.
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return QSize(fm.horizontalAdvance(text()) + 2 * m_scale.px(kPadding),
                     std::max(fm.height() + 2 * m_scale.px(3), m_scale.px(24)));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    void setActive(bool active) { m_active = active; update(); }
    void setOptions(bool options) { m_options = options; update(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRect r = rect().adjusted(1, 1, -1, -1);
        const qreal radius = m_scale.px(3);
        QColor fg = palette().color(QPalette::ButtonText);
        if (m_active) {
            p.setPen(Qt::NoPen);
            p.setBrush(accentTint(m_dark));
            p.drawRoundedRect(r, radius, radius);
            // The underline is the chip's bottom edge, below the text.
            const int h = std::max(1, m_scale.px(2));
            p.fillRect(QRect(r.left(), r.bottom() + 1 - h, r.width(), h), accent(m_dark));
            fg = accent(m_dark);
        } else if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(hover(m_dark));
            p.drawRoundedRect(r, radius, radius);
        }
        if (!m_options && !m_active)
            fg = mutedText(m_dark);
        p.setPen(fg);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    static constexpr int kPadding = 8;
    UiScale m_scale;
    bool m_dark = false;
    bool m_active = false;
    bool m_options = false;
};

// The totals: elided at the end rather than holding the bar wider than the
// window.
class StatsLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

// Where the viewer parks the filter box: while it holds it, as wide as a
// usable filter, never narrower, and wider only where the bar has room to
// spare; so where room runs short the totals give way first.
class Slot : public QWidget {
public:
    using QWidget::QWidget;
    void setLeastWidth(int width)
    {
        m_leastWidth = width;
        updateGeometry();
    }
    QSize minimumSizeHint() const override { return atLeast(QWidget::minimumSizeHint()); }
    QSize sizeHint() const override
    {
        QSize s = QWidget::sizeHint();
        if (holds())
            s.setWidth(m_leastWidth);
        return atLeast(s);
    }

private:
    bool holds() const { return layout() && layout()->count() > 0; }
    QSize atLeast(QSize s) const
    {
        if (holds())
            s.setWidth(std::max(s.width(), m_leastWidth));
        return s;
    }

    int m_leastWidth = 0;
};

// The members are plain QPushButton pointers because ChipButton is local to this source. The cast
// is unchecked, so pass only buttons created as ChipButton, as the constructor does for all three.
ChipButton* chip(QPushButton* button)
{
    return static_cast<ChipButton*>(button);
}

QPushButton* modeChip(const QString& text, QWidget* parent)
{
    auto* button = new ChipButton(text, parent);
    button->setCheckable(true);
    // Exclusive among the auto-exclusive buttons of the same parent, so checking one mode chip
    // unchecks the other.
    button->setAutoExclusive(true);
    return button;
}

}  // namespace

StatsBar::StatsBar(QWidget* parent) : QWidget(parent)
{
    m_statsLabel = new StatsLabel(this);
    m_statsLabel->setTextFormat(Qt::PlainText);
    m_viewedLabel = new StatsLabel(this);
    m_viewedLabel->setTextFormat(Qt::PlainText);
    m_viewedLabel->hide();
    m_unifiedChip = modeChip(QStringLiteral("Unified"), this);
    m_splitChip = modeChip(QStringLiteral("Split"), this);
    m_unifiedChip->setChecked(true);
    m_slot = new Slot(this);
    auto* slotLayout = new QHBoxLayout(m_slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->setSpacing(0);
    auto* options = new ChipButton(QStringLiteral("\u2026"), this);
    options->setOptions(true);
    options->setToolTip(QStringLiteral("View options"));
    m_optionsChip = options;
    setShortcutHint(QString::fromLatin1(commands::kToggleMode.defaultKeys));

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_statsLabel, 0);
    m_layout->addWidget(m_slot, 0);
    m_layout->addStretch(1);
    // The viewed count stands with the chips, apart from the totals.
    m_layout->addWidget(m_viewedLabel, 0);
    m_layout->addWidget(m_unifiedChip, 0);
    m_layout->addWidget(m_splitChip, 0);
    m_layout->addWidget(m_optionsChip, 0);

    connect(m_unifiedChip, &QPushButton::clicked, this, [this] { chooseMode(false); });
    connect(m_splitChip, &QPushButton::clicked, this, [this] { chooseMode(true); });
    connect(m_optionsChip, &QPushButton::clicked, this, &StatsBar::showOptionsMenu);
    setDark(false);
}

void StatsBar::setScale(UiScale hostScale)
{
    const UiScale scale = UiScale::fromHost(hostScale.factor);
    m_scale = scale;
    const QFont font = smallUiFont(scale);
    setFont(font);
    m_layout->setSpacing(scale.px(8));
    for (QPushButton* c : {m_unifiedChip, m_splitChip, m_optionsChip})
        chip(c)->setScale(scale);
    m_optionsChip->setFixedSize(scale.px(24), scale.px(24));
    static_cast<Slot*>(m_slot)->setLeastWidth(scale.px(kLeastFilterWidth));
    m_statsLabel->setFont(font);
    m_viewedLabel->setFont(font);
    applyLook();
}

void StatsBar::setDark(bool dark)
{
    m_dark = dark;
    applyLook();
}

void StatsBar::setStats(int files, int added, int removed)
{
    // For example 1, 12 and 3 give "1 file   +12 −3", while 0 files gives "0 files". All four
    // values are filled in by one arg call.
    m_statsLabel->setText(QStringLiteral("%1 file%2   +%3 \u2212%4")
                              .arg(QString::number(files),
                                   files == 1 ? QString() : QStringLiteral("s"),
                                   QString::number(added), QString::number(removed)));
}

void StatsBar::setViewed(int viewed, int files)
{
    // A patch nobody marks shows its totals alone; the count comes with
    // the first mark and stays while any file is viewed.
    m_viewedLabel->setText(viewed > 0 ? QStringLiteral("%1 / %2 viewed").arg(QString::number(viewed),
                                                                             QString::number(files))
                                      : QString());
    m_viewedLabel->setHidden(viewed <= 0);
}

QString StatsBar::viewedText() const
{
    return m_viewedLabel->isHidden() ? QString() : m_viewedLabel->text();
}

void StatsBar::setSplit(bool split)
{
    // Emits no modeChanged, so the viewer can feed the state back without causing a loop.
    m_split = split;
    (split ? m_splitChip : m_unifiedChip)->setChecked(true);
    applyLook();
}

void StatsBar::setWrapAvailability(bool allowed, const QString& reason)
{
    // Only stored: the menu does not exist between openings, so there is no action to update.
    m_wrapAllowed = allowed;
    m_wrapDisabledReason = reason;
}

void StatsBar::setShortcutHint(const QString& keys)
{
    // The keys come from the user's settings file.
    const QString hint = keys.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(keys);
    m_unifiedChip->setToolTip(plainToolTip(QStringLiteral("Unified view") + hint));
    m_splitChip->setToolTip(plainToolTip(QStringLiteral("Split view") + hint));
}

void StatsBar::chooseMode(bool split)
{
    if (split == m_split) {
        // Clicking the active chip: keep it checked, report nothing.
        (split ? m_splitChip : m_unifiedChip)->setChecked(true);
        return;
    }
    // The bar is switched before the signal goes out, so a receiver that calls setSplit with the
    // same value changes nothing.
    setSplit(split);
    emit modeChanged(split);
}

void StatsBar::showOptionsMenu()
{
    // The menu runs its own event loop; the viewer may delete the bar (and
    // with it the menu) before it returns.
    QPointer<StatsBar> self(this);
    QPointer<QMenu> menu = new QMenu(this);
    menu->setToolTipsVisible(true);
    applyMenuLook(menu, m_dark);

    QAction* trim = menu->addAction(QStringLiteral("Trim context to 3 lines"));
    trim->setCheckable(true);
    trim->setChecked(Settings::instance().trimContext());

    QAction* wrap = menu->addAction(
        m_wrapDisabledReason.isEmpty()
            ? QStringLiteral("Wrap long lines")
            : QStringLiteral("Wrap long lines (disabled: %1)").arg(m_wrapDisabledReason));
    wrap->setCheckable(true);
    wrap->setEnabled(m_wrapAllowed);
    wrap->setChecked(m_wrapAllowed && Settings::instance().wrap());

    QAction* syntax = menu->addAction(QStringLiteral("Syntax colours"));
    syntax->setCheckable(true);
    syntax->setChecked(Settings::instance().syntaxColours());
    QAction* follow = menu->addAction(QStringLiteral("Reload when the file changes"));
    follow->setCheckable(true);
    follow->setChecked(Settings::instance().followChanges());

    // The chip stands at the bar's right end: a menu opened at its left
    // edge would stand out past the window's.
    const QRect chipRect(m_optionsChip->mapToGlobal(QPoint(0, 0)), m_optionsChip->size());
    const QRect windowRect(window()->mapToGlobal(QPoint(0, 0)), window()->size());
    menu->ensurePolished();
    QAction* chosen = menu->exec(menuPosition(chipRect, menu->sizeHint(), windowRect));
    if (!self || !menu)
        return;
    const bool trimOn = trim->isChecked();
    const bool wrapOn = wrap->isChecked();
    const bool syntaxOn = syntax->isChecked();
    const bool followOn = follow->isChecked();
    delete menu;
    if (chosen == trim)
        emit trimContextToggled(trimOn);
    else if (chosen == wrap)
        emit wrapToggled(wrapOn);
    else if (chosen == syntax)
        emit syntaxColoursToggled(syntaxOn);
    else if (chosen == follow)
        emit followChangesToggled(followOn);
}

void StatsBar::applyLook()
{
    setPaletteColor(this, QPalette::Window, ui::window(m_dark));
    setPaletteColor(this, QPalette::WindowText, ui::text(m_dark));
    setPaletteColor(m_statsLabel, QPalette::WindowText, ui::text(m_dark));
    setPaletteColor(m_viewedLabel, QPalette::WindowText, ui::mutedText(m_dark));
    const struct {
        QPushButton* button;
        bool active;
    } chips[] = {{m_unifiedChip, !m_split}, {m_splitChip, m_split}, {m_optionsChip, false}};
    for (const auto& c : chips) {
        ChipButton* b = chip(c.button);
        b->setDark(m_dark);
        b->setActive(c.active);
        b->setOptions(c.button == m_optionsChip);
        setPaletteColor(b, QPalette::ButtonText, c.active ? accent(m_dark) : ui::text(m_dark));
    }
}

}  // namespace patch::ui
