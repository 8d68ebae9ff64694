// Compact layout, split and wrap availability, horizontal scrolling and the
// file tree's width.
#include "viewer/quillmere.h"

#include "diffview/difflistview.h"
#include "diffview/diffrowdelegate.h"
#include "filetree/filefilterbox.h"
#include "filetree/filetree.h"
#include "header/statsbar.h"
#include "settings/settings.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QSplitter>

using namespace patch;
using namespace patch::ui;

namespace {
// Built from the delegate's own limits, so the text follows them when they change. kWrapMessage is
// initialised from this string and has to stay below it.
const QString kWrapReason = QStringLiteral("over %1 rows or %2 characters per line")
                                .arg(DiffRowDelegate::kWrapMaxRows)
                                .arg(DiffRowDelegate::kWrapMaxLineLength);
const QString kWrapMessage = QStringLiteral("Wrap is disabled for files ") + kWrapReason;

// The cast cuts toward zero, so the half is added away from zero first: 2.5 gives 3 and -2.5 gives
// -3.
int roundHalfAway(double v)
{
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}
}  // namespace

// Swaps the tree for the file combo when the window is too narrow, then brings the view mode in
// line with the width. Split is given up in a narrow window without touching the stored
// preference, which is how widening the window can bring it back.
void Quillmere::adaptLayout()
{
    if (!m_fileTree || !m_splitter || !m_diffPane)
        return;
    const double s = m_scale.factor;
    const double m = m_monoAdvanceOverride > 0 ? m_monoAdvanceOverride
                                               : QFontMetricsF(monoFont(m_scale)).horizontalAdvance(QLatin1Char('M'));
    // With a character width of 8 and a scale of 1 this is 2 * (480 + 42) + 1 = 1045: a width of
    // 1044 is compact, 1045 is not. A width of 0 counts as wide.
    const double threshold = 2 * (60 * m + 42 * s) + s;
    const bool narrow = width() > 0 && width() < roundHalfAway(threshold);
    // Widgets are moved only when the state flips, so further resizing within one state leaves
    // them alone.
    if (narrow != m_compact) {
        m_compact = narrow;
        if (narrow) {
            // A width still waiting for the timer is stored before the tree hides, because
            // applyTreeWidth() reads the setting when the tree comes back.
            flushTreeWidth();
            m_fileTree->hide();
            if (m_fileCombo) {
                m_fileCombo->show();
                m_fileHeader->hide();
            }
            if (m_filterBox && m_statsBar && m_statsBar->slot()->layout())
                m_statsBar->slot()->layout()->addWidget(m_filterBox);
        } else {
            m_fileTree->show();
            if (m_fileCombo) {
                m_fileCombo->hide();
                m_fileHeader->show();
            }
            if (m_filterBox && m_fileTree->headerStrip()->layout())
                m_fileTree->headerStrip()->layout()->addWidget(m_filterBox);
            applyTreeWidth();
        }
    }
    const bool preferSplit = Settings::instance().preferredMode() == ViewMode::Split;
    // The mode is set directly: setMode() ends by calling this method.
    if (narrow && m_view.split()) {
        m_view.mode = ViewMode::Unified;
        m_delegate->setViewState(m_view);
        m_statsBar->setSplit(false);
        refresh();
    } else if (!narrow && !m_view.split() && preferSplit) {
        m_view.mode = ViewMode::Split;
        m_statsBar->setSplit(true);
        m_delegate->setViewState(m_view);
        refresh();
    }
    updateHorizontalScroll();
}

// With persist the mode is also stored as the preference, and is refused while compact. Without it
// the closing adaptLayout() may still overrule the mode: Split set in a narrow window goes back to
// Unified.
void Quillmere::setMode(ViewMode mode, bool persist)
{
    if (persist && m_compact) {
        // Puts the control back to the mode in force, in case it already shows the refused one.
        m_statsBar->setSplit(m_view.split());
        showMessage(QStringLiteral("Split view needs a wider window"));
        return;
    }
    m_view.mode = mode;
    m_statsBar->setSplit(m_view.split());
    // Stored before adaptLayout() reads it; otherwise a switch to Unified in a wide window would
    // be turned back to Split by the old preference.
    if (persist)
        Settings::instance().setPreferredMode(mode);
    if (m_delegate)
        m_delegate->setViewState(m_view);
    refresh();
    adaptLayout();
}

// Asked with true, this tells whether the shown file may wrap at all; asked with the setting, it
// gives the state to use. Without a model or file the limits are checked against zeros.
bool Quillmere::wrapAllowedFor(bool wanted) const
{
    const int rows = m_model ? m_model->rowCount() : 0;
    const FileRows* shown = m_model ? m_model->file() : nullptr;
    const int longest = shown ? shown->longestLine : 0;
    return m_delegate->wrapAllowed(wanted, rows, longest);
}

// The setting itself is left as it is when a file is over the limits, so wrap returns with the
// next file that allows it.
void Quillmere::updateWrapState()
{
    const int rows = m_model ? m_model->rowCount() : 0;
    const bool allowed = wrapAllowedFor(true);
    m_view.wrap = wrapAllowedFor(Settings::instance().wrap());
    m_statsBar->setWrapAvailability(allowed, allowed ? QString() : kWrapReason);
    // The painter learns the flag first: showing the list, or the change of
    // its word wrap, lays the rows out with the heights it gives, and rows
    // laid out before it changed keep heights of the other kind.
    const bool heightsChanged = m_delegate->wrap() != m_view.wrap;
    m_delegate->setViewState(m_view);
    m_diffList->setWordWrap(m_view.wrap);
    if (heightsChanged)
        m_diffList->relayoutRows();
    // The list is shown before it takes the focus, but gives the focus up before it is hidden,
    // hence the opposite order in the two branches.
    if (rows > 0) {
        m_diffList->setVisible(true);
        returnListFocus();
    } else {
        holdListFocus(currentFileRecord() != nullptr);
        m_diffList->setVisible(false);
    }
}

void Quillmere::onWrapToggled(bool on)
{
    // Only turning wrap on can be refused; turning it off is stored whatever the file.
    if (on && !wrapAllowedFor(true)) {
        showMessage(kWrapMessage);
        return;
    }
    Settings::instance().setWrap(on);
    refresh();
}

// Without a bar to scroll by, the rows are painted at offset 0.
void Quillmere::updateHorizontalScroll()
{
    if (!m_hScrollBar || !m_diffList || !m_delegate)
        return;
    int offset = 0;
    if (m_view.wrap || !currentFileRecord() || m_diffList->isHidden()) {
        m_hScrollBar->hide();
    } else {
        const int area = m_delegate->textAreaWidth(m_diffList->viewport()->width());
        // Content 900 wide in an area of 600 gives a range of 0 to 300; content that fits gives 0,
        // which hides the bar.
        const int max = qMax(0, m_delegate->contentWidth() - area);
        // Changing the range can move the value and emit signals; they are held back because the
        // final offset is handed to the delegate below.
        const QSignalBlocker block(m_hScrollBar);
        m_hScrollBar->setRange(0, max);
        m_hScrollBar->setSingleStep(qMax(1, int(m_delegate->charWidth())));
        m_hScrollBar->setPageStep(qMax(1, area));
        m_hScrollBar->setVisible(max > 0);
        if (m_hScrollBar->value() > max)
            m_hScrollBar->setValue(max);
        offset = m_hScrollBar->value();
    }
    m_delegate->setHorizontalOffset(offset);
    m_diffList->viewport()->update();
}

void Quillmere::onSplitterMoved()
{
    const QList<int> sizes = m_splitter->sizes();
    m_pendingTreeWidth = sizes.isEmpty() ? 0 : sizes.first();
    // Each move restarts the timer, and the width waits in m_pendingTreeWidth until
    // flushTreeWidth() stores it.
    m_treeWidthTimer.start();
    updateHorizontalScroll();
}

// The setting holds the width at scale 1; on screen it is scaled.
void Quillmere::applyTreeWidth()
{
    if (!m_splitter)
        return;
    const int w = m_scale.px(Settings::instance().treeWidth());
    // The other side gets at least 1, even when the window is narrower than the tree.
    m_splitter->setSizes({w, qMax(1, width() - w)});
}

void Quillmere::flushTreeWidth()
{
    if (m_treeWidthTimer.isActive())
        m_treeWidthTimer.stop();
    // Zero or less means nothing is waiting, so a width of 0 is never stored.
    if (m_pendingTreeWidth <= 0)
        return;
    const int w = m_pendingTreeWidth;
    m_pendingTreeWidth = -1;
    // Undoes the screen scale: 300 pixels at a factor of 1.5 are stored as 200.
    Settings::instance().setTreeWidth(roundHalfAway(w / m_scale.factor));
}
