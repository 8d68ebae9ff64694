#pragma once
// The viewer widget the plugin hands to the host: it scans the patch on a
// worker, lists the files, builds the selected file's rows on another worker
// and shows them. Split by concern over several source files: load flow,
// commands, navigation, copying, menus, status and adaptive layout.

#include "contract/viewerbase.h"
#include "diffview/diffrowmodel.h"
#include "document/pathtree.h"
#include "materialize/filerows.h"
#include "settings/viewstate.h"
#include "scan/records.h"
#include "theme/theme.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>

#include <memory>

class QBoxLayout;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollBar;
class QSpacerItem;
class QSplitter;
class QStackedWidget;
class QWheelEvent;

namespace patch {
class FileSession;
}

namespace patch::ui {
class CommitCard;
class DiffListView;
class DiffRowDelegate;
class FileComboModel;
class FileFilterBox;
class FileTree;
class StatsBar;
}  // namespace patch::ui

class Quillmere : public ViewerBase {
    Q_OBJECT
public:
    explicit Quillmere(QWidget* parent = nullptr);
    ~Quillmere() override;

    QString name() const override;
    QSize contentSize() const override;
    void requestInfo() override;
    void copy() override;
    void setScale(double scale) override;
    void setTheme(int theme) override;
    void load(QBoxLayout* content, QBoxLayout* controls) override;

    // Read access for tests and the host's checks.
    bool isDark() const { return m_dark; }
    double scaleFactor() const { return m_scale.factor; }
    bool isSplit() const { return m_view.split(); }
    bool isCompact() const { return m_compact; }
    bool isWrapping() const { return m_view.wrap; }
    // The layout, wrapping and trimming the model and the painter were given.
    const patch::ViewState& viewState() const { return m_view; }
    int currentFile() const { return m_currentFile; }
    const patch::ScanOutcome* outcome() const;
    const QList<int>& recentFiles() const;
    bool hasWorker() const;
    int generation() const;
    // The load: outcome, jobs and the rows of recently requested files.
    patch::FileSession* session() const { return m_session; }

    void selectFile(int index);
    // Tests: the advance of "M" in the monospace font used by the compact
    // test (0: measure the font).
    void setMonoAdvanceForTesting(double advance) { m_monoAdvanceOverride = advance; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Load flow
    void buildWidgets(QBoxLayout* content);
    void connectWidgets();
    void startScan();
    void onLoaded();
    void onLoadFailed(const QString& message);
    void onFileReady(int index);
    void populate();
    void selectFirstFile();
    void requestMaterialize(int index);
    void refresh();
    void applyFilter(const QString& text);
    const patch::DiffFile* currentFileRecord() const;
    // The rows the session holds for the selected file, or null.
    std::shared_ptr<const patch::FileRows> currentRows() const;
    // The model lists the selected file's rows.
    bool modelShowsCurrentFile() const;
    void showMessage(const QString& text);
    int changedFileCount() const;
    std::pair<qint64, qint64> lineTotals() const;  // added and removed over all files

    // Theme
    void applyTheme();

    // Commands
    void createShortcuts();
    bool handleDiffKey(QKeyEvent* event);
    bool handleNavigationKey(QKeyEvent* event);
    void trackHover(QObject* watched, QEvent* event);
    bool scrollHorizontally(QWheelEvent* event);
    void focusFilter();
    void clearFilterOrFocusDiff();
    void focusDiff();
    void holdListFocus(bool inTree);
    void returnListFocus();
    void expandCurrentFold();
    void expandFoldRow(int row);
    void requestTextView();

    // Navigation
    void stepRow(int dir);
    void stepHunk(int dir);
    void stepFile(int dir);
    void updateFileHeader();
    void rebuildFileCombo();

    // Copying
    QByteArray selectedRowsText(bool withPrefixes) const;
    QString formatRow(int index, bool withPrefix) const;
    void copyCommand();
    void copyWithPrefixes();
    void copyHunk();
    void copyPath(int fileIndex);
    void copySection(int fileIndex);
    QByteArray readSection(const patch::DiffFile& file, QString* error, bool* truncated) const;
    void setClipboardText(const QString& text);

    // Menus
    void showDiffMenu(const QPoint& pos);
    void runFoldAction(const std::function<void()>& operation, const QString& notice);

    // Adaptive layout
    void adaptLayout();
    void setMode(patch::ViewMode mode, bool persist);
    void updateWrapState();
    void onWrapToggled(bool on);
    void updateHorizontalScroll();
    void onSplitterMoved();
    void flushTreeWidth();
    void applyTreeWidth();
    bool wrapAllowedFor(bool wanted) const;

    patch::FileSession* m_session = nullptr;
    patch::PathTree m_pathTree;
    int m_currentFile = -1;
    std::shared_ptr<const patch::FileRows> m_shownRows;  // what the model and the delegate show
    QHash<int, QSet<std::uint64_t>> m_expandedByFile;
    patch::ui::RowAnchor m_savedAnchor;
    int m_savedAnchorTop = 0;
    bool m_anchorValid = false;
    bool m_restoringAnchor = false;
    bool m_dark = false;
    patch::ViewState m_view;  // what the model and the painter show
    bool m_compact = false;
    patch::ui::UiScale m_scale;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_mainPage = nullptr;
    QWidget* m_readingPage = nullptr;
    QSplitter* m_splitter = nullptr;
    QFrame* m_diffPane = nullptr;
    patch::ui::StatsBar* m_statsBar = nullptr;
    patch::ui::FileTree* m_fileTree = nullptr;
    patch::ui::CommitCard* m_commitCard = nullptr;
    patch::ui::DiffRowModel* m_model = nullptr;
    patch::ui::DiffRowDelegate* m_delegate = nullptr;
    patch::ui::DiffListView* m_diffList = nullptr;
    QScrollBar* m_hScrollBar = nullptr;
    QLabel* m_fileHeader = nullptr;
    QComboBox* m_fileCombo = nullptr;
    patch::ui::FileComboModel* m_fileComboModel = nullptr;
    QLabel* m_readingLabel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QPointer<QPushButton> m_textButton;
    QPointer<QBoxLayout> m_controls;           // the host's control bar
    QSpacerItem* m_controlsStretch = nullptr;  // the stretch added to it
    patch::ui::FileFilterBox* m_filterBox = nullptr;
    QLineEdit* m_filterEdit = nullptr;
    QLabel* m_filterCount = nullptr;
    QTimer m_filterTimer;
    QTimer m_treeWidthTimer;
    int m_pendingTreeWidth = -1;
    int m_hoverRow = -1;
    int m_wheelRemainder = 0;  // horizontal wheel delta not yet turned into steps
    bool m_selectingFile = false;
    bool m_treeHoldsListFocus = false;  // the tree took the focus while the list was hidden
    double m_monoAdvanceOverride = 0;
};
