#pragma once
// One file shown through the diff model and the row delegate, for the tests
// that paint rows and the tests that measure them.

#include "diffview/diffrowdelegate.h"
#include "diffview/diffrowmodel.h"
#include "theme/theme.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QStringList>
#include <QStyleOptionViewItem>

#include "support/signfile.h"

namespace patch::test {

using namespace patch::ui;

// One file shown through the model and the delegate, rows painted one at a
// time into images filled with the list's background.
class Scene {
public:
    explicit Scene(const QStringList& hunks, bool split = false, bool dark = false)
        : file(fileFromSigns(hunks)), m_dark(dark)
    {
        m_view.mode = split ? ViewMode::Split : ViewMode::Unified;
        delegate.setModel(&model);
        delegate.setDark(dark);
        delegate.setViewState(m_view);
        show();
    }

    void show(bool trim = false)
    {
        m_view.trimContext = trim;
        model.setContent(&file, m_view, {});
        delegate.setViewState(m_view);
    }

    void setWrap(bool on)
    {
        m_view.wrap = on;
        delegate.setViewState(m_view);
    }

    // The first display row that shows DiffRow `index` on either side.
    int rowShowing(int index) const
    {
        const QList<DisplayRow>& rows = model.displayRows();
        for (int i = 0; i < rows.size(); ++i) {
            if ((rows[i].kind == DisplayRowKind::Single || rows[i].kind == DisplayRowKind::Pair)
                && (rows[i].leftRow == index || rows[i].rightRow == index))
                return i;
        }
        return -1;
    }

    int rowOfKind(DisplayRowKind kind) const
    {
        const QList<DisplayRow>& rows = model.displayRows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].kind == kind)
                return i;
        return -1;
    }

    QStyleOptionViewItem option(int row, int width, bool selected = false) const
    {
        QStyleOptionViewItem o;
        o.rect = QRect(0, 0, width, 18);
        o.rect.setHeight(delegate.sizeHint(o, model.index(row)).height());
        o.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        return o;
    }

    QImage paint(int row, int width = 800, bool selected = false) const
    {
        const QStyleOptionViewItem o = option(row, width, selected);
        QImage image(o.rect.size(), QImage::Format_RGB32);
        image.fill(pane(m_dark));
        QPainter p(&image);
        delegate.paint(&p, o, model.index(row));
        return image;
    }

    // The unified text area's left edge and a point on the row's middle
    // line well to the right of any text.
    int textLeft(int width = 800) const { return width - delegate.textAreaWidth(width); }

    FileRows file;
    DiffRowModel model;
    DiffRowDelegate delegate;

private:
    ViewState m_view;
    bool m_dark;
};

}  // namespace patch::test
