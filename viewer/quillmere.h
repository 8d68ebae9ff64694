#pragma once
// The viewer widget the plugin hands to the host: it scans the patch on a
// worker, lists the files, builds the selected file's rows on another worker
// and shows them in its diff pane. Split by concern over several source
// files: load flow, commands, navigation, copying, theme and adaptive layout.

#include "contract/viewerbase.h"
#include "document/pathtree.h"
#include "materialize/filerows.h"
#include "settings/viewstate.h"
#include "viewer/commandkeys.h"
#include "scan/records.h"
#include "theme/theme.h"

#include <QPointer>
#include <QTimer>

class QBoxLayout;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QSplitter;
class QStackedWidget;

namespace patch {
class FileSession;
}

namespace patch::ui {
class CommitCard;
class DiffPane;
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
    bool isSplit() const { return m_mode == patch::ViewMode::Split; }
    bool isCompact() const { return m_compact; }
    bool isWrapping() const { return viewState().wrap; }
    // The layout, wrapping and trimming the model and the painter were given.
    const patch::ViewState& viewState() const;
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
    void showMessage(const QString& text);
    int changedFileCount() const;
    std::pair<qint64, qint64> lineTotals() const;  // added and removed over all files

    // Theme
    void applyTheme();

    // Commands: one table of actions (commands.cpp). A row names its
    // command, the scopes it serves, whether it claims its key from the
    // window shortcuts, its guard (null: always) and its action. The rows
    // are walked in order; the first whose scope and key match and whose
    // guard holds takes the key. A row that passes the key on hands it to
    // the widget unchanged when its guard fails; other rows let the walk go
    // on. So one key may serve commands of several scopes, and in one scope
    // the earlier row wins.
    struct CommandAction {
        const patch::Command* command;
        unsigned scopes;  // patch::CommandScope bits
        patch::KeyClaim claim;
        bool (*guard)(const Quillmere&);
        void (*action)(Quillmere&);
        bool passWhenGuardFails;
    };
    static const CommandAction kCommandActions[];
    void createShortcuts();
    // The keys of row `row`, parsed once per reading of the settings.
    const QList<QKeySequence>& commandKeys(int row) const;
    // The scope a key sent to `watched` is pressed in; 0: none of the table's.
    unsigned scopeOf(const QObject* watched) const;
    // The row taking the key, or -1; `claiming`: the walk before the key is
    // pressed, which asks about claims instead of running anything.
    int commandFor(const QKeyEvent* key, unsigned scope, bool claiming) const;
    void focusFilter();
    void clearFilterOrFocusDiff();
    void focusDiff();
    void onListHiding(bool fileWithoutRows);
    void onListShown();
    void requestTextView();

    // Navigation
    void stepFile(int dir);
    void rebuildFileCombo();

    // Copying
    void copyPath(int fileIndex);
    void copySection(int fileIndex);
    void setClipboardText(const QString& text);

    // Adaptive layout
    void adaptLayout();
    void setMode(patch::ViewMode mode, bool persist);
    void onWrapToggled(bool on);
    void onSplitterMoved();
    void flushTreeWidth();
    void applyTreeWidth();

    patch::FileSession* m_session = nullptr;
    patch::PathTree m_pathTree;
    int m_currentFile = -1;
    bool m_dark = false;
    patch::ViewMode m_mode = patch::ViewMode::Unified;  // the layout in force
    bool m_compact = false;
    patch::ui::UiScale m_scale;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_mainPage = nullptr;
    QWidget* m_readingPage = nullptr;
    QSplitter* m_splitter = nullptr;
    patch::ui::DiffPane* m_diffPane = nullptr;
    patch::ui::StatsBar* m_statsBar = nullptr;
    patch::ui::FileTree* m_fileTree = nullptr;
    patch::ui::CommitCard* m_commitCard = nullptr;
    QComboBox* m_fileCombo = nullptr;
    patch::ui::FileComboModel* m_fileComboModel = nullptr;
    QLabel* m_readingLabel = nullptr;
    QPointer<QPushButton> m_textButton;
    QPointer<QBoxLayout> m_controls;           // the host's control bar
    QSpacerItem* m_controlsStretch = nullptr;  // the stretch added to it
    patch::ui::FileFilterBox* m_filterBox = nullptr;
    QLineEdit* m_filterEdit = nullptr;
    QLabel* m_filterCount = nullptr;
    QTimer m_filterTimer;
    QTimer m_treeWidthTimer;
    int m_pendingTreeWidth = -1;
    bool m_treeHoldsListFocus = false;  // the tree took the focus while the list was hidden
    double m_monoAdvanceOverride = 0;
    mutable QList<QList<QKeySequence>> m_commandKeys;
    mutable int m_commandKeysRevision = -1;
};
