// The viewer: the host's operations, the load flow (scan, list the files,
// build the selected one's rows, show them), the steps between files and the
// switch between the layouts.
#include "viewer/quillmere.h"

#include "diffview/diffpane.h"
#include "document/filestep.h"
#include "document/totals.h"
#include "filetree/filefilterbox.h"
#include "filetree/filetree.h"
#include "header/commitcard.h"
#include "header/statsbar.h"
#include "settings/settings.h"
#include "viewer/commandkeys.h"
#include "viewer/adaptivelayout.h"
#include "viewer/commands.h"
#include "viewer/copying.h"
#include "viewer/filecombomodel.h"
#include "viewer/filesession.h"
#include "viewer/findbar.h"
#include "viewer/findflow.h"
#include "viewer/followflow.h"
#include "viewer/infolist.h"
#include "viewer/messagereader.h"
#include "viewer/viewoptions.h"
#include "viewer/themepass.h"
#include "viewer/viewedflow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>

using namespace patch;
using namespace patch::ui;

// Members are initialised in the order the class declares them, so m_session and m_messageReader
// must stand before m_follow, which is built from both. The widgets do not exist yet: load makes
// them.
Quillmere::Quillmere(QWidget* parent)
    : ViewerBase(parent), m_session(new FileSession(this)), m_messageReader(new MessageReader(this)),
      m_viewed(new ViewedFlow(this)),
      m_follow(new FollowFlow(m_session, m_messageReader, m_ui,
                              {[this] { return m_currentFile; }, [this](int f) { populate(f); },
                               [this](const QString& text) { showMessage(text); }}, this)),
      m_treeWidth(new TreeWidthMemory(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // The host hears Loaded only once the files are listed and one is selected; following the
    // patch starts last.
    connect(m_session, &FileSession::loaded, this, [this] {
        populate();
        emit sigCommand(LoadState, int(Loaded));
        m_follow->start();
    });
    connect(m_session, &FileSession::failed, this, &Quillmere::onLoadFailed);
    // Rows that arrive for a file the user has left are not shown; selecting that file again asks
    // the session for them.
    connect(m_session, &FileSession::fileReady, this, [this](int i) {
        if (i == m_currentFile)
            refresh();
    });
    // Each change of the filter text starts the timer anew, so the filter runs once, 150 ms after
    // the last keystroke, and not for each letter.
    m_filterTimer.setSingleShot(true);
    m_filterTimer.setInterval(150);
}

Quillmere::~Quillmere()
{
    // Children being torn down still send events (focus out, hide); the
    // filter would look at widgets that are already half destroyed.
    if (m_commands)
        m_commands->uninstall();
    disconnectViewerWidgets(m_ui, this);
    m_treeWidth->flush();
    m_follow->stop();
    // Disconnected before it is stopped, so that nothing the session still emits leads to populate
    // or refresh during the teardown. The message reader below follows the same order.
    m_session->disconnect(this);
    m_session->stop();
    m_messageReader->disconnect();
    m_messageReader->stop();
    m_viewed->stop();
    // The "Text" button and its stretch live in the host's control bar.
    m_textButton.remove();
    // Children that point into the outcome go before it.
    delete m_ui.pages;
    m_ui.pages = nullptr;
}

QSize Quillmere::contentSize() const
{
    return preferredViewerSize(contextScale(), contextProperties());
}

QString Quillmere::name() const
{
    return QStringLiteral("Quillmere");
}

void Quillmere::setScale(double scale)
{
    m_scale = UiScale::fromHost(scale);
    m_treeWidth->setScale(m_scale);
    applyTheme();
    // The width below which the layout turns compact depends on the font and the scale factor, so
    // a new scale can switch the layout though the window kept its size.
    adaptLayout();
    // adaptLayout applies the tree's width only when it switches to the full layout; a full layout
    // that stays needs it here for the new scale.
    if (!m_compact)
        m_treeWidth->apply(width());
}

void Quillmere::setTheme(int theme)
{
    // The host's theme 1 is dark; any other value counts as light.
    m_dark = theme == 1;
    applyTheme();
}

// One copy command serves three places, asked in order: the filter box when it has the focus, then
// the commit card if it has a message selection to copy, and last the diff pane, which copies its
// selection or the path.
void Quillmere::copy()
{
    if (m_ui.filterEdit && QApplication::focusWidget() == m_ui.filterEdit) {
        m_ui.filterEdit->copy();
        return;
    }
    if (m_ui.commitCard && m_ui.commitCard->copyMessageSelection())
        return;
    if (m_ui.diffPane)
        m_ui.diffPane->copySelectionOrPath();
}

// The order matters: scale and theme are read before the widgets are built with them, the widgets
// are connected before a mode is set, and the scan starts last, so that its signals find the
// widgets in place.
void Quillmere::load(QBoxLayout* content, QBoxLayout* controls)
{
    m_scale = UiScale::fromHost(contextScale());
    m_treeWidth->setScale(m_scale);
    m_dark = contextTheme() == 1;
    buildWidgets(content);
    connectWidgets();
    // Not persisted: the mode comes from the settings and need not be written back. A persisted
    // call would also be refused in the compact layout.
    setMode(Settings::instance().preferredMode(), false);
    if (controls)
        connect(m_textButton.add(controls, this, QStringLiteral("Text"),
                                 QStringLiteral("View as text") + shortcutHint(commands::kTextView)),
                &QPushButton::clicked, this, &Quillmere::requestTextView);
    applyTheme();
    adaptLayout();
    // False means the scan did not start, and the host is told here; a scan that fails later
    // reports through onLoadFailed.
    if (!m_session->startScan(contextPath()))
        emit sigCommand(LoadState, int(LoadFailed));
}

void Quillmere::buildWidgets(QBoxLayout* content)
{
    m_ui = buildViewerWidgets(this, m_scale);
    m_treeWidth->setSplitter(m_ui.splitter);
    if (content)
        content->addWidget(m_ui.pages, 0);
    // Keys typed with the viewer focused go to the diff list (to the pane
    // while the list is hidden).
    setFocusProxy(m_ui.diffPane);
    // Tab goes from the card's chip to the file box, as they stand (else
    // the compact layout's Tab never leaves the list and the box).
    if (m_ui.commitCard && m_ui.fileCombo)
        QWidget::setTabOrder(m_ui.commitCard->messageChip(), m_ui.fileCombo);

    // The callbacks are matched by position, so their order must stay that of the struct they
    // fill. The two stepFile entries differ only in the flag: false opens the next file at its
    // top, true at a hunk.
    m_commands = new ViewerCommands({this, m_ui.diffPane, m_ui.fileTree, m_ui.filterEdit},
                                    {[this] { setMode(isSplit() ? ViewMode::Unified : ViewMode::Split, true); },
                                     [this] { requestTextView(); }, [this](int dir) { stepFile(dir, false); },
                                     [this] { openFirstMatch(); },
                                     [this] { ListFocusHandoff::focusFiles(m_ui.fileTree, m_ui.fileCombo, m_compact); },
                                     [this](int dir) { stepFile(dir, true); },
                                     [this](int dir) { stepFindBar(m_ui, dir, m_pathTree, m_currentFile, [this](int f) { selectFile(f); }); },
                                     [this] { openFindBar(m_ui, m_commands, contextPath(), outcome(), m_pathTree, m_scale, m_dark); },
                                     [this] { m_viewed->toggle(m_currentFile); },
                                     [this] { m_viewed->stepToUnviewed(m_pathTree.visibleFileIndices(), m_currentFile); }},
                                    this);
    // Undone by uninstall at the start of the destructor, while the widgets still stand.
    m_commands->install();
}

void Quillmere::connectWidgets()
{
    // A mode picked in the stats bar is the user's choice, hence persist: it is stored as the
    // preference, or refused while the layout is compact.
    connect(m_ui.statsBar, &StatsBar::modeChanged, this,
            [this](bool split) { setMode(split ? ViewMode::Split : ViewMode::Unified, true); });
    serveTrimAndWrap(m_ui.statsBar, m_ui.diffPane, [this] { refresh(); }, [this](const QString& s) { showMessage(s); });
    serveSyntaxSwitch(m_ui.statsBar, m_ui.diffPane);
    // The current file and the theme are passed as functions, not values, since both change after
    // this connection is made.
    serveSyntaxColours(m_session, m_ui.diffPane, [this] { return m_currentFile; }, [this] { return m_dark; });
    connect(m_ui.filterEdit, &QLineEdit::textChanged, this, [this] { m_filterTimer.start(); });
    connect(&m_filterTimer, &QTimer::timeout, this, [this] { applyFilter(m_ui.filterEdit->text()); });
    // The mark is cleared before the file is selected, because selecting can show the list again,
    // and listShown would then take the focus back from the tree the user is moving in.
    connect(m_ui.fileTree, &FileTree::fileSelected, this, [this](int i) {
        m_listFocus.userMovedInTree();
        selectFile(i);
    });
    connect(m_ui.fileTree, &FileTree::commitSelected, this, [this](int c) {
        // A cover letter's row holds no file: the card shows the letter.
        const CommitInfo* commit = m_session->commit(c);
        if (m_ui.commitCard && commit && commit->coverLetter)
            m_ui.commitCard->setCommit(commit);
    });
    serveTreeCopies(m_ui.fileTree, m_session, contextPath(), [this](const QString& said) {
        if (!said.isEmpty())
            showMessage(said);
    });
    if (m_ui.commitCard)
        m_messageReader->serve(m_ui.commitCard, m_session);
    m_viewed->serve(m_ui.fileTree, m_ui.statsBar, [this](int f) { selectFile(f); m_ui.diffPane->scrollToTop(); },
                    [this](const QString& said) { showMessage(said); });
    connect(m_ui.diffPane, &DiffPane::message, this, &Quillmere::showMessage);
    connect(m_ui.diffPane, &DiffPane::wrapAvailability, m_ui.statsBar, &StatsBar::setWrapAvailability);
    // m_compact is read when the signal arrives, so the handoff goes by the layout of that moment.
    connect(m_ui.diffPane, &DiffPane::listHiding, this,
            [this](bool withoutRows) { m_listFocus.listHiding(m_ui.fileTree, withoutRows, !m_compact); });
    connect(m_ui.diffPane, &DiffPane::listShown, this, [this] { m_listFocus.listShown(m_ui.fileTree, m_ui.diffPane); });
    // `activated` comes from the user's choice only, not from setCurrentIndex, so selectFile can
    // move the box without being called again. An item that stands for no file gives a negative
    // number and is ignored.
    connect(m_ui.fileCombo, qOverload<int>(&QComboBox::activated), this, [this](int item) {
        if (const int file = fileOfComboItem(m_ui.fileCombo, item); file >= 0)
            selectFile(file);
    });
    connect(m_ui.splitter, &QSplitter::splitterMoved, this, [this] {
        m_treeWidth->moved();
        m_ui.diffPane->updateSidewaysScroll();
    });
}

void Quillmere::showMessage(const QString& text)
{
    emit sigCommand(Message, text);
}

void Quillmere::applyTheme()
{
    applyViewerTheme(this, m_ui, m_textButton.button(), m_scale, m_dark);
}

void Quillmere::requestTextView()
{
    emit sigCommand(SwitchViewer, QStringLiteral("Text"));
}

void Quillmere::resizeEvent(QResizeEvent* event)
{
    ViewerBase::resizeEvent(event);
    adaptLayout();
}

// Returns a reference, so before the widgets exist it needs an object that outlives the call: the
// static default state.
const ViewState& Quillmere::viewState() const
{
    static const ViewState none;
    return m_ui.diffPane ? m_ui.diffPane->viewState() : none;
}

void Quillmere::onLoadFailed(const QString& message)
{
    // The host shows its own fallback; the sentence says why.
    if (!message.isEmpty())
        showMessage(message);
    emit sigCommand(LoadState, int(LoadFailed));
}

// `select` is the file to open; a negative one leaves the choice to the session. Runs after the
// first scan and again whenever the follow flow calls it, so it must replace what an earlier
// outcome left behind.
void Quillmere::populate(int select)
{
    const ScanOutcome* scan = outcome();
    if (!scan)
        return;
    m_ui.pages->setCurrentWidget(m_ui.mainPage);
    const FileTotals& totals = m_session->totals();
    m_ui.statsBar->setStats(totals.changed, int(totals.added), int(totals.removed));
    // The session may hand over a tree already built, whose contents are moved out; otherwise it
    // is built here. Either way m_pathTree stays the same object, so the pointers to it given to
    // the file tree and the find bar still hold.
    if (const std::shared_ptr<PathTree> built = m_session->takePathTree())
        m_pathTree = std::move(*built);
    else
        m_pathTree.build(scan);
    m_ui.fileTree->setSource(scan, &m_pathTree);
    m_viewed->load(contextPath(), m_session->sharedOutcome(), m_pathTree);
    if (m_ui.findBar)
        m_ui.findBar->setPatch(contextPath(), scan, &m_pathTree);
    // The old index belongs to the earlier outcome. Were it kept, reopening the same number, say
    // file 3 after a new scan, would take selectFile's short branch and leave the header, the card
    // and the file box as they were.
    m_currentFile = -1;
    // Text still in the filter box is applied to the new tree, which starts unfiltered.
    applyFilter(m_ui.filterEdit ? m_ui.filterEdit->text() : QString());
    // A tree of a million rows is laid out over later turns of the event
    // loop; the first file's row is laid out as it is selected.
    if (const int first = select >= 0 ? select : m_session->firstFileToShow(); first >= 0)
        selectFile(first);
}

void Quillmere::applyFilter(const QString& text)
{
    if (!m_ui.fileTree)
        return;
    // A freshly built tree already has the empty filter applied.
    if (text != m_pathTree.filterText())
        m_ui.fileTree->setFilter(text);
    // Done even when the filter text is unchanged, since populate also comes here with a new
    // outcome whose counts differ.
    showKeptFiles(m_ui, m_pathTree, m_session->totals(), outcome(), m_currentFile);
}

void Quillmere::selectFile(int i)
{
    const DiffFile* file = m_session->file(i);
    if (!file)
        return;
    // Selecting the current file again asks for its rows only when they are needed and no rows job
    // is running, for instance after a worker could not start. A job under way is left alone.
    if (i == m_currentFile) {
        if (!m_session->hasRowsJob() && m_session->needsRows(i))
            requestMaterialize(i);
        m_ui.fileTree->selectFile(i);
        return;
    }
    // Set before the others are told: the follow flow reads the current file through its callback,
    // and a selection the tree reports back finds the file already current and takes the short
    // branch above.
    m_currentFile = i;
    m_follow->fileSelected();
    m_ui.fileTree->selectFile(i);
    if (m_ui.fileCombo)
        selectInFileCombo(m_ui.fileCombo, m_ui.fileComboModel, i);
    if (m_ui.commitCard)
        m_ui.commitCard->setCommit(m_session->commit(file->commitIndex));  // none: the card hides
    // Last, because rows already held are shown within this call, and the tree, the file box and
    // the card should name the new file by then.
    requestMaterialize(i);
}

// `i` must exist and already be m_currentFile: refresh and the job's fileReady show the current
// file, whatever number was asked for here.
void Quillmere::requestMaterialize(int i)
{
    Q_ASSERT(m_session->file(i));
    const FileSession::RowsRequest request = m_session->requestRows(i);
    // The header names the file asked for from now on, also when its rows
    // never come (no worker, no path).
    m_ui.diffPane->setFile(i, m_session->file(i));
    showFilePlace(m_ui, m_pathTree.visibleFileIndices(), m_currentFile, outcome());
    // Held rows are shown at once. Without a patch path the pane is emptied; otherwise it shows a
    // status line, which for a started job stays until fileReady leads to refresh.
    if (request == FileSession::RowsRequest::Held)
        refresh();
    else if (request == FileSession::RowsRequest::NoPatch)
        m_ui.diffPane->clearRows();
    else
        m_ui.diffPane->showStatus(request == FileSession::RowsRequest::Started
                                   ? QStringLiteral("Loading changes…")
                                   : QStringLiteral("Unable to start the parse worker"));
}

void Quillmere::requestInfo()
{
    if (const ScanOutcome* scan = outcome()) {
        const QString encoding = m_session->file(m_currentFile) ? m_session->encodingOf(m_currentFile) : QString();
        emit sigCommand(InfoList, QVariant::fromValue(infoList(*scan, m_session->totals(), encoding)));
    }
}

void Quillmere::refresh()
{
    if (!m_ui.diffPane)
        return;
    // Built anew each time from m_mode and the settings. The mode is the one in use, not the
    // stored preference, as a narrow window can make them differ.
    ViewState wanted;
    wanted.mode = m_mode;
    wanted.wrap = Settings::instance().wrap();
    wanted.trimContext = Settings::instance().trimContext();
    m_ui.diffPane->showRows(m_session->rowsFor(m_currentFile), wanted);
    // The styles go with the rows just shown, so they are set after them.
    m_ui.diffPane->setRowStyles(m_session->stylesFor(m_currentFile));
}

void Quillmere::stepFile(int dir, bool atHunk)
{
    if (!outcome())
        return;
    const FileStep step = fileStep(m_pathTree.visibleFileIndices(), m_currentFile, dir);
    if (step.atEnd) {
        showMessage(dir <= 0 ? QStringLiteral("First file") : QStringLiteral("Last file"));
    } else if (step.file >= 0 && step.file != m_currentFile) {
        // Told before selectFile: rows already held are shown inside that call, and the pane must
        // know by then to enter at a hunk.
        if (atHunk)
            m_ui.diffPane->enterNextFileAtHunk(dir);
        selectFile(step.file);
        // Only for a plain step; after a step by hunk it would scroll away from the hunk entered.
        if (!atHunk)
            m_ui.diffPane->scrollToTop();
    }
}

void Quillmere::openFirstMatch()
{
    // A filter still waiting for its pause is applied first, so that the
    // file opened is one the text typed keeps.
    if (m_filterTimer.isActive()) {
        // Stopped, or the timeout would apply the same text a second time.
        m_filterTimer.stop();
        applyFilter(m_ui.filterEdit->text());
    }
    const QList<int> kept = m_pathTree.visibleFileIndices();
    if (!outcome() || kept.isEmpty())
        return;
    if (kept.first() != m_currentFile) {
        selectFile(kept.first());
        m_ui.diffPane->scrollToTop();
    }
    // The keys move to the diff even when the first match was already the current file.
    ListFocusHandoff::focusDiff(m_ui.diffPane);
}

void Quillmere::adaptLayout()
{
    if (!m_ui.fileTree || !m_ui.splitter || !m_ui.diffPane)
        return;
    // A positive override replaces the measured width of an M, which makes the switch point
    // independent of the installed font.
    const double m = m_monoAdvanceOverride > 0 ? m_monoAdvanceOverride
                                               : QFontMetricsF(monoFont(m_scale)).horizontalAdvance(QLatin1Char('M'));
    // A width of 0 counts as wide, so a viewer not yet given a size does not start out compact.
    const bool narrow = width() > 0 && width() < compactBelow(m, m_scale.factor);
    if (narrow != m_compact) {
        m_compact = narrow;
        // Flushed before the widgets are moved, while the splitter still has the full layout's
        // tree width.
        if (narrow)
            m_treeWidth->flush();
        placeWidgets(m_ui, narrow);
        if (!narrow)
            m_treeWidth->apply(width());
    }
    // Checked even when the layout did not switch, since setMode may have changed the mode. m_mode
    // is set directly: going through setMode would call back into adaptLayout, and the stored
    // preference has to survive a narrow window.
    if (const ViewMode mode = modeForWidth(narrow, m_mode, Settings::instance().preferredMode()); mode != m_mode) {
        m_mode = mode;
        m_ui.statsBar->setSplit(isSplit());
        refresh();
    }
    m_ui.diffPane->updateSidewaysScroll();
}

// `persist` marks a choice of the user, which is stored; load passes false.
void Quillmere::setMode(ViewMode mode, bool persist)
{
    if (persist && m_compact) {
        // The stats bar's switch may already have flipped under the click; it is set back to the
        // mode still in use.
        m_ui.statsBar->setSplit(isSplit());
        showMessage(QStringLiteral("Split view needs a wider window"));
        return;
    }
    m_mode = mode;
    m_ui.statsBar->setSplit(isSplit());
    if (persist)
        Settings::instance().setPreferredMode(mode);
    refresh();
    // The width has the last word: modeForWidth may replace the mode just set, and adaptLayout
    // then refreshes again.
    adaptLayout();
}

