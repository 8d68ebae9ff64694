/*
 * Builds the viewer's two stacked pages, wires the tree to the filter edit and the diff pane, and
 * refreshes what depends on the filter. The build function hands back a plain struct of pointers,
 * which the other functions take instead of owning any state. After a filter or file change, one
 * call updates the counter and the file box, then passes the same kept indices on for the header's
 * place. At teardown the viewer is cut off from the widgets that signal it.
 */
#include "viewer/viewerwidgets.h"

#include "diffview/diffpane.h"
#include "document/pathtree.h"
#include "document/totals.h"
#include "filetree/filefilterbox.h"
#include "filetree/filetree.h"
#include "header/commitcard.h"
#include "header/statsbar.h"
#include "settings/settings.h"
#include "viewer/commandkeys.h"
#include "viewer/filecombomodel.h"
#include "viewer/listfocus.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStackedWidget>

namespace patch::ui {

ViewerWidgets buildViewerWidgets(QWidget* owner, const UiScale& scale)
{
    ViewerWidgets w;
    w.pages = new QStackedWidget(owner);

    w.mainPage = new QWidget;
    auto* mainLayout = new QVBoxLayout(w.mainPage);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    w.statsBar = new StatsBar;
    w.statsBar->setShortcutHint(shortcutText(commands::kToggleMode));
    mainLayout->addWidget(w.statsBar, 0);

    w.commitCard = new CommitCard;
    w.commitCard->hide();
    mainLayout->addWidget(w.commitCard, 0);

    w.filterBox = new FileFilterBox;
    w.filterEdit = w.filterBox->edit();
    w.filterCount = w.filterBox->countLabel();

    w.splitter = new QSplitter(Qt::Horizontal);
    w.splitter->setChildrenCollapsible(false);
    mainLayout->addWidget(w.splitter, 1);

    w.fileTree = new FileTree;
    if (auto* strip = w.fileTree->headerStrip(); strip && strip->layout())
        strip->layout()->addWidget(w.filterBox);

    w.diffPane = new DiffPane;
    w.fileCombo = new QComboBox;
    w.fileComboModel = new FileComboModel(w.fileCombo);
    w.fileCombo->setModel(w.fileComboModel);
    // Sizing to the longest of tens of thousands of paths would measure them all.
    w.fileCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the policy above, the width hint comes from these 20 characters plus the icon, whatever
    // paths the model holds.
    w.fileCombo->setMinimumContentsLength(20);
    w.fileCombo->hide();
    w.diffPane->addHeaderAlternative(w.fileCombo);

    w.splitter->addWidget(w.fileTree);
    w.splitter->addWidget(w.diffPane);
    // Stretch 0 against 1 gives extra width to the diff pane when the window grows, so the tree
    // stays at the width set below.
    w.splitter->setStretchFactor(0, 0);
    w.splitter->setStretchFactor(1, 1);
    w.splitter->setSizes({scale.px(Settings::instance().treeWidth()), 600});
    w.splitter->setContextMenuPolicy(Qt::CustomContextMenu);

    w.readingPage = new QWidget;
    auto* readingLayout = new QVBoxLayout(w.readingPage);
    w.readingLabel = new QLabel(QStringLiteral("Reading patch..."));
    // Plain text keeps characters such as < or & in the label from being taken as markup.
    w.readingLabel->setTextFormat(Qt::PlainText);
    w.readingLabel->setAlignment(Qt::AlignCenter);
    // Spare height is split 1 to 2, so the label sits a third of the way down: with 300 px free,
    // 100 go above it.
    readingLayout->addStretch(1);
    readingLayout->addWidget(w.readingLabel, 0);
    readingLayout->addStretch(2);

    // The first page added becomes the stack's current one, so the main page shows until someone
    // switches.
    w.pages->addWidget(w.mainPage);
    w.pages->addWidget(w.readingPage);

    // The tree's Esc clears the filter and its hand-off gives the keys to
    // the diff: between these widgets alone.
    QObject::connect(w.fileTree, &FileTree::clearFilterRequested, w.filterEdit, [edit = w.filterEdit] {
        edit->clear();
        edit->setFocus(Qt::OtherFocusReason);
    });
    QObject::connect(w.fileTree, &FileTree::focusDiffRequested, w.diffPane,
                     [pane = w.diffPane] { ListFocusHandoff::focusDiff(pane); });
    return w;
}

void disconnectViewerWidgets(const ViewerWidgets& ui, QObject* viewer)
{
    // The null checks let this run on a struct that was never filled. Only connections that end at
    // the viewer are cut; those between the widgets stay.
    if (ui.diffPane)
        ui.diffPane->disconnect(viewer);
    if (ui.fileCombo)
        ui.fileCombo->disconnect(viewer);
    if (ui.fileTree) {
        ui.fileTree->disconnect(viewer);
        ui.fileTree->setSource(nullptr, nullptr);
    }
}

void showFilePlace(const ViewerWidgets& ui, const QList<int>& kept, int current, bool loaded)
{
    // indexOf gives -1 for a missing file, so adding 1 yields a place counted from 1, with 0 for
    // none. With kept files {2, 5, 9}, current 5 is place 2 of 3; current 4 gives 0 and the note;
    // current -1 gives 0 without it.
    const int place = loaded && current >= 0 ? int(kept.indexOf(current)) + 1 : 0;
    const bool filteredOut = loaded && current >= 0 && place == 0;
    ui.diffPane->setFilePlace(place, loaded ? int(kept.size()) : 0);
    ui.diffPane->setHeaderBadges(filteredOut ? QStringList{QStringLiteral("(not in the filter)")} : QStringList());
}

void showKeptFiles(const ViewerWidgets& ui, const PathTree& tree, const FileTotals& totals, const ScanOutcome* outcome,
                   int current)
{
    // Without an outcome the total is 0, the file box gets an empty list and the place becomes 0
    // of 0.
    ui.filterBox->setCounts(changedShown(tree, totals), outcome ? totals.changed : 0);
    if (ui.fileCombo)
        fillFileCombo(ui.fileCombo, ui.fileComboModel, outcome, outcome ? tree.visibleFileIndices() : QList<int>(),
                      current);
    showFilePlace(ui, tree.visibleFileIndices(), current, outcome);
}

}  // namespace patch::ui
