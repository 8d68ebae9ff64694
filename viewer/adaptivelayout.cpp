/*
 * Computes the viewer's sizes and layout mode, moves widgets between the two layouts, and
 * remembers the tree's width. A drag is noted in screen pixels by moved(), stored at scale 1 by
 * flush(), and scaled again by apply(). The splitter must be set before moved() runs.
 */
#include "viewer/adaptivelayout.h"

#include "diffview/diffpane.h"
#include "filetree/filefilterbox.h"
#include "filetree/filetree.h"
#include "header/statsbar.h"
#include "settings/settings.h"

#include <QComboBox>
#include <QLayout>
#include <QSplitter>

namespace patch::ui {

namespace {
int roundHalfAway(double v)
{
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}

// A QSizeF would convert as well, so the type is checked too. A missing property or a zero side is
// refused.
bool usableSize(const QVariant& v)
{
    if (!v.canConvert<QSize>() || v.typeId() != QMetaType::QSize)
        return false;
    const QSize s = v.toSize();
    return s.isValid() && !s.isEmpty();
}
}  // namespace

QSize preferredViewerSize(double hostScale, const QVariantHash& props)
{
    const UiScale s = UiScale::fromHost(hostScale);
    const QVariant target = props.value(QStringLiteral("size_target_viewer"));
    if (usableSize(target))
        return target.toSize();
    QSize size(s.px(960), s.px(680));
    size = size.expandedTo(QSize(s.px(480), s.px(360)));
    const QVariant max = props.value(QStringLiteral("size_max_viewer"));
    // Applied last, so the host's maximum wins even over the 480 by 360 floor.
    if (usableSize(max))
        size = size.boundedTo(max.toSize());
    return size;
}

int compactBelow(double monoAdvance, double scale)
{
    // With an advance of 8 at scale 1 this is 2 * (480 + 42) + 1 = 1045.
    return roundHalfAway(2 * (60 * monoAdvance + 42 * scale) + scale);
}

int compactNarrowest(double scale)
{
    return UiScale::fromHost(scale).px(320);
}

ViewMode modeForWidth(bool compact, ViewMode inForce, ViewMode preferred)
{
    if (compact)
        return ViewMode::Unified;
    return preferred == ViewMode::Split ? ViewMode::Split : inForce;
}

void placeWidgets(const ViewerWidgets& w, bool compact)
{
    w.fileTree->setHidden(compact);
    if (w.fileCombo) {
        w.fileCombo->setVisible(compact);
        w.diffPane->setHeaderLineShown(!compact);
    }
    QWidget* home = compact ? (w.statsBar ? w.statsBar->slot() : nullptr) : w.fileTree->headerStrip();
    // Adding the box to a layout also takes it out of its old one; without a target layout it
    // stays put.
    if (w.filterBox && home && home->layout())
        home->layout()->addWidget(w.filterBox);
}

TreeWidthMemory::TreeWidthMemory(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(400);
    connect(&m_timer, &QTimer::timeout, this, &TreeWidthMemory::flush);
}

void TreeWidthMemory::setScale(const UiScale& scale)
{
    flush();
    m_scale = scale;
}

void TreeWidthMemory::moved()
{
    const QList<int> sizes = m_splitter->sizes();
    m_pending = sizes.isEmpty() ? 0 : sizes.first();
    // Each move restarts the 400 ms wait, so one drag is saved once.
    m_timer.start();
}

void TreeWidthMemory::flush()
{
    if (m_timer.isActive())
        m_timer.stop();
    if (m_pending <= 0)
        return;
    const int w = m_pending;
    m_pending = -1;
    // 300 pixels on screen at factor 1.5 are stored as 200.
    Settings::instance().setTreeWidth(roundHalfAway(w / m_scale.factor));
}

void TreeWidthMemory::apply(int totalWidth) const
{
    if (!m_splitter)
        return;
    const int w = m_scale.px(Settings::instance().treeWidth());
    m_splitter->setSizes({w, qMax(1, totalWidth - w)});
}

}  // namespace patch::ui
