#pragma once
// The viewer widget the plugin hands to the host: it scans the patch on a
// worker, lists the files, builds the selected file's rows on another worker
// and shows them in its diff pane. It composes the file tree, the header, the
// pane and the session; the table of commands, the theme pass, the copies
// and the information list are its helpers in files of their own.

#include "contract/viewerbase.h"
#include "document/pathtree.h"
#include "materialize/filerows.h"
#include "settings/viewstate.h"
#include "scan/records.h"
#include "theme/theme.h"
#include "viewer/controlbar.h"
#include "viewer/filesession.h"
#include "viewer/listfocus.h"
#include "viewer/viewerwidgets.h"

#include <QTimer>

class QBoxLayout;

namespace patch {
class FollowFlow;
class MessageReader;
class ViewedFlow;
class ViewerCommands;
}

namespace patch::ui {
class TreeWidthMemory;
}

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
    const patch::ScanOutcome* outcome() const { return m_session->outcome(); }
    const QList<int>& recentFiles() const { return m_session->recentFiles(); }
    bool hasWorker() const { return m_session->hasScanJob() || m_session->hasRowsJob(); }
    int generation() const { return m_session->generation(); }
    // The load: outcome, jobs and the rows of recently requested files.
    patch::FileSession* session() const { return m_session; }
    patch::ViewedFlow* viewedMarks() const { return m_viewed; }
    // Following the patch on disk.
    const patch::FollowFlow* follow() const { return m_follow; }

    void selectFile(int index);
    // Tests: the advance of "M" in the monospace font used by the compact
    // test (0: measure the font).
    void setMonoAdvanceForTesting(double advance) { m_monoAdvanceOverride = advance; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Load flow
    void buildWidgets(QBoxLayout* content);
    void connectWidgets();
    void onLoadFailed(const QString& message);
    // Shows the session's outcome, selecting file `select` (-1: the first
    // to show).
    void populate(int select = -1);
    // Asks for the rows of file `index`, which must exist, and shows them or
    // what keeps them.
    void requestMaterialize(int index);
    void refresh();
    void applyFilter(const QString& text);
    // The file header's marks: that the shown file is filtered out.
    void showMessage(const QString& text);

    // Theme
    void applyTheme();

    // Commands (the table is viewer/commands.cpp)
    void requestTextView();

    // Navigation
    // To the next (dir > 0) or previous file the filter keeps, at its top
    // or, `atHunk`, on its first hunk (its last going backwards).
    void stepFile(int dir, bool atHunk);
    void openFirstMatch();

    // Adaptive layout
    void adaptLayout();
    void setMode(patch::ViewMode mode, bool persist);

    patch::FileSession* m_session = nullptr;
    patch::MessageReader* m_messageReader = nullptr;  // the commit card's whole message
    patch::ViewedFlow* m_viewed = nullptr;  // the viewed marks
    patch::FollowFlow* m_follow = nullptr;             // reloads the patch when it changes
    patch::PathTree m_pathTree;
    int m_currentFile = -1;
    bool m_dark = false;
    patch::ViewMode m_mode = patch::ViewMode::Unified;  // the layout in force
    bool m_compact = false;
    patch::ui::UiScale m_scale;
    patch::ui::ViewerWidgets m_ui;
    patch::ControlBarButton m_textButton;  // "Text", in the host's control bar
    QTimer m_filterTimer;
    patch::ui::TreeWidthMemory* m_treeWidth;
    patch::ui::ListFocusHandoff m_listFocus;
    double m_monoAdvanceOverride = 0;
    patch::ViewerCommands* m_commands = nullptr;
};
