#pragma once
// The colours, fonts and sizes of the viewer's widgets for one theme and
// scale, handed out in one pass after either changes.

#include "theme/theme.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace patch::ui {
class CommitCard;
class DiffPane;
class FileFilterBox;
class FileTree;
class StatsBar;

// The widgets the pass reaches; any but `viewer` may be null (not built yet,
// or gone with the host's control bar) and is then skipped.
struct ThemedWidgets {
    QWidget* viewer = nullptr;
    StatsBar* statsBar = nullptr;
    QPushButton* textButton = nullptr;
    FileTree* fileTree = nullptr;
    CommitCard* commitCard = nullptr;
    DiffPane* diffPane = nullptr;
    QComboBox* fileCombo = nullptr;
    QLabel* readingLabel = nullptr;
    QWidget* mainPage = nullptr;
    FileFilterBox* filterBox = nullptr;
    QLineEdit* filterEdit = nullptr;
    QLabel* filterCount = nullptr;
};

void applyViewerTheme(const ThemedWidgets& w, const UiScale& scale, bool dark);

}  // namespace patch::ui
