// Compact layout, split and wrap availability and the file tree's width.
#include "viewer/quillmere.h"

#include "diffview/diffpane.h"
#include "filetree/filefilterbox.h"
#include "filetree/filetree.h"
#include "header/statsbar.h"
#include "settings/settings.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QLayout>
#include <QSplitter>

using namespace patch;
using namespace patch::ui;

namespace {
const QString kWrapMessage = QStringLiteral("Wrap is disabled for files ") + DiffPane::wrapReason();

int roundHalfAway(double v)
{
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}
}  // namespace

void Quillmere::adaptLayout()
{
    if (!m_fileTree || !m_splitter || !m_diffPane)
        return;
    const double s = m_scale.factor;
    const double m = m_monoAdvanceOverride > 0 ? m_monoAdvanceOverride
                                               : QFontMetricsF(monoFont(m_scale)).horizontalAdvance(QLatin1Char('M'));
    const double threshold = 2 * (60 * m + 42 * s) + s;
    const bool narrow = width() > 0 && width() < roundHalfAway(threshold);
    if (narrow != m_compact) {
        m_compact = narrow;
        if (narrow) {
            flushTreeWidth();
            m_fileTree->hide();
            if (m_fileCombo) {
                m_fileCombo->show();
                m_diffPane->setHeaderLineShown(false);
            }
            if (m_filterBox && m_statsBar && m_statsBar->slot()->layout())
                m_statsBar->slot()->layout()->addWidget(m_filterBox);
        } else {
            m_fileTree->show();
            if (m_fileCombo) {
                m_fileCombo->hide();
                m_diffPane->setHeaderLineShown(true);
            }
            if (m_filterBox && m_fileTree->headerStrip()->layout())
                m_fileTree->headerStrip()->layout()->addWidget(m_filterBox);
            applyTreeWidth();
        }
    }
    const bool preferSplit = Settings::instance().preferredMode() == ViewMode::Split;
    if (narrow && isSplit()) {
        m_mode = ViewMode::Unified;
        m_statsBar->setSplit(false);
        refresh();
    } else if (!narrow && !isSplit() && preferSplit) {
        m_mode = ViewMode::Split;
        m_statsBar->setSplit(true);
        refresh();
    }
    m_diffPane->updateSidewaysScroll();
}

void Quillmere::setMode(ViewMode mode, bool persist)
{
    if (persist && m_compact) {
        m_statsBar->setSplit(isSplit());
        showMessage(QStringLiteral("Split view needs a wider window"));
        return;
    }
    m_mode = mode;
    m_statsBar->setSplit(isSplit());
    if (persist)
        Settings::instance().setPreferredMode(mode);
    refresh();
    adaptLayout();
}

void Quillmere::onWrapToggled(bool on)
{
    if (on && !m_diffPane->wrapAllowed()) {
        showMessage(kWrapMessage);
        return;
    }
    Settings::instance().setWrap(on);
    refresh();
}

void Quillmere::onSplitterMoved()
{
    const QList<int> sizes = m_splitter->sizes();
    m_pendingTreeWidth = sizes.isEmpty() ? 0 : sizes.first();
    m_treeWidthTimer.start();
    m_diffPane->updateSidewaysScroll();
}

// The setting holds the width at scale 1; on screen it is scaled.
void Quillmere::applyTreeWidth()
{
    if (!m_splitter)
        return;
    const int w = m_scale.px(Settings::instance().treeWidth());
    m_splitter->setSizes({w, qMax(1, width() - w)});
}

void Quillmere::flushTreeWidth()
{
    if (m_treeWidthTimer.isActive())
        m_treeWidthTimer.stop();
    if (m_pendingTreeWidth <= 0)
        return;
    const int w = m_pendingTreeWidth;
    m_pendingTreeWidth = -1;
    Settings::instance().setTreeWidth(roundHalfAway(w / m_scale.factor));
}
