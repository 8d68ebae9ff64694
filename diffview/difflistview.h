#pragma once
// The list that shows the diff rows. Rows differ in height, and wrapped
// rows grow with the text; when the width changes while its items wrap,
// the list lays them out again at once and keeps the row at the top where
// it was. Built with the fixed set-up of the diff pane: rows of differing
// heights, extended selection, per-pixel scrolling, no sideways bar of its
// own (the pane's drives the painter's offset), no frame or spacing, word
// wrap off until wrapping is allowed, mouse tracking for the hover row.

#include <QListView>

namespace patch::ui {

class DiffListView : public QListView {
    Q_OBJECT
public:
    explicit DiffListView(QWidget* parent = nullptr);

    // Lays the rows out again before they are next painted, for when their
    // heights changed without the model changing (wrapping turned on or off).
    void relayoutRows() { scheduleDelayedItemsLayout(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Taking the focus leaves "no current row" as it is: the list views of
    // the toolkit would make the first row current, and the first row step
    // would then skip the row the user expects to land on.
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace patch::ui
