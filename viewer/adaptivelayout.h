#pragma once
// The viewer's adaptive layout: the width below which it turns compact (the
// file tree gives way to a list of the files above the diff), the move of
// the widgets between the two layouts, and the memory of the tree's width.

#include "settings/viewstate.h"
#include "theme/theme.h"
#include "viewer/viewerwidgets.h"

#include <QObject>
#include <QTimer>

#include <QSize>
#include <QVariantHash>

class QSplitter;

namespace patch::ui {

// The size the viewer asks for at the host's `hostScale`: the host's target
// size when it gives a usable one, else 960 by 680 (at least 480 by 360)
// bounded by the host's largest size.
QSize preferredViewerSize(double hostScale, const QVariantHash& props);

// The narrowest width that still shows the file tree: room for two sides of
// 60 columns of `monoAdvance` each with their margins, at `scale`.
int compactBelow(double monoAdvance, double scale);

// The narrowest width the compact layout is made for, at `scale`: 320 px
// at scale 1, scaled. Every part of the viewer (the stats bar, the commit
// card, the file list) gives way down to it, so a window as narrow never
// has to grow to fit the viewer.
int compactNarrowest(double scale);

// The layout in force once the width is known: unified while compact, split
// when there is room and the user prefers it, else the one in force.
ViewMode modeForWidth(bool compact, ViewMode inForce, ViewMode preferred);

// Compact: the tree hides, the file list takes the header line's place and
// the filter box moves into the stats bar; else the other way round.
void placeWidgets(const ViewerWidgets& w, bool compact);

// The width the user dragged the file tree to, saved once the drags rest.
// The setting holds the width at scale 1; on screen it is scaled.
class TreeWidthMemory : public QObject {
    Q_OBJECT
public:
    explicit TreeWidthMemory(QObject* parent = nullptr);
    void setSplitter(QSplitter* splitter) { m_splitter = splitter; }
    // A drag still waiting to be saved was made at the old scale: it is
    // saved before the scale changes.
    void setScale(const UiScale& scale);
    // The splitter moved: the tree's width is saved after a pause.
    void moved();
    // Saves a width still waiting now.
    void flush();
    // Gives the tree the saved width out of `totalWidth`.
    void apply(int totalWidth) const;

private:
    QSplitter* m_splitter = nullptr;
    UiScale m_scale;
    QTimer m_timer;
    int m_pending = -1;
};

}  // namespace patch::ui
