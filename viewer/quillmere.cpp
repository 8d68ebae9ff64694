// The viewer: construction, the widget tree, the host's operations, the load
// flow (scan, list the files, build the selected one's rows, show them), the
// steps between files and the adaptive layout.
#include "viewer/quillmere.h"

#include "diffview/difflistview.h"
#include "diffview/diffpane.h"
#include "filetree/filefilterbox.h"
#include "filetree/filetree.h"
#include "header/commitcard.h"
#include "header/statsbar.h"
#include "settings/settings.h"
#include "viewer/commandkeys.h"
#include "viewer/commands.h"
#include "viewer/copying.h"
#include "viewer/filecombomodel.h"
#include "viewer/filesession.h"
#include "viewer/infolist.h"
#include "viewer/themepass.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>

#include <algorithm>

using namespace patch;
using namespace patch::ui;

namespace {

const QString kWrapMessage = QStringLiteral("Wrap is disabled for files ") + DiffPane::wrapReason();

int roundHalfAway(double v)
{
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}

bool usableSize(const QVariant& v)
{
    if (!v.canConvert<QSize>() || v.typeId() != QMetaType::QSize)
        return false;
    const QSize s = v.toSize();
    return s.isValid() && !s.isEmpty();
}

}  // namespace

Quillmere::Quillmere(QWidget* parent) : ViewerBase(parent), m_session(new FileSession(this))
{
    setFocusPolicy(Qt::StrongFocus);
    connect(m_session, &FileSession::loaded, this, &Quillmere::onLoaded);
    connect(m_session, &FileSession::failed, this, &Quillmere::onLoadFailed);
    connect(m_session, &FileSession::fileReady, this, &Quillmere::onFileReady);
    m_filterTimer.setSingleShot(true);
    m_filterTimer.setInterval(150);
    m_treeWidthTimer.setSingleShot(true);
    m_treeWidthTimer.setInterval(400);
}

Quillmere::~Quillmere()
{
    // Children being torn down still send events (focus out, hide); the
    // filter would look at widgets that are already half destroyed.
    if (m_commands)
        m_commands->uninstall();
    if (m_diffPane)
        m_diffPane->disconnect(this);
    if (m_fileCombo)
        m_fileCombo->disconnect(this);
    if (m_fileTree) {
        m_fileTree->disconnect(this);
        m_fileTree->setSource(nullptr, nullptr);
    }
    flushTreeWidth();
    m_session->disconnect(this);
    m_session->stop();
    // The "Text" button and its stretch live in the host's control bar.
    if (m_textButton)
        delete m_textButton.data();
    if (m_controls && m_controlsStretch) {
        const int at = m_controls->indexOf(m_controlsStretch);
        if (at >= 0)
            delete m_controls->takeAt(at);
    }
    // Children that point into the outcome go before it.
    delete m_pages;
    m_pages = nullptr;
}

QString Quillmere::name() const
{
    return QStringLiteral("Quillmere");
}

QSize Quillmere::contentSize() const
{
    const UiScale s = UiScale::fromHost(contextScale());
    const QVariantHash props = contextProperties();
    const QVariant target = props.value(QStringLiteral("size_target_viewer"));
    if (usableSize(target))
        return target.toSize();
    QSize size(s.px(960), s.px(680));
    size = size.expandedTo(QSize(s.px(480), s.px(360)));
    const QVariant max = props.value(QStringLiteral("size_max_viewer"));
    if (usableSize(max))
        size = size.boundedTo(max.toSize());
    return size;
}

void Quillmere::setScale(double scale)
{
    // A drag still waiting to be saved was made at the old scale.
    flushTreeWidth();
    m_scale = UiScale::fromHost(scale);
    applyTheme();
    adaptLayout();
    if (!m_compact)
        applyTreeWidth();
}

void Quillmere::setTheme(int theme)
{
    m_dark = theme == 1;
    applyTheme();
}

void Quillmere::copy()
{
    if (m_filterEdit && QApplication::focusWidget() == m_filterEdit) {
        m_filterEdit->copy();
        return;
    }
    if (m_diffPane)
        m_diffPane->copySelectionOrPath();
}

void Quillmere::load(QBoxLayout* content, QBoxLayout* controls)
{
    m_scale = UiScale::fromHost(contextScale());
    m_dark = contextTheme() == 1;
    buildWidgets(content);
    connectWidgets();
    setMode(Settings::instance().preferredMode(), false);
    if (controls) {
        controls->addStretch(1);
        m_controls = controls;
        m_controlsStretch = controls->itemAt(controls->count() - 1)->spacerItem();
        auto* button = new QPushButton(QStringLiteral("Text"), this);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QStringLiteral("View as text") + shortcutHint(commands::kTextView));
        connect(button, &QPushButton::clicked, this, &Quillmere::requestTextView);
        controls->addWidget(button, 0);
        m_textButton = button;
    }
    applyTheme();
    adaptLayout();
    startScan();
}

void Quillmere::buildWidgets(QBoxLayout* content)
{
    m_pages = new QStackedWidget(this);

    m_mainPage = new QWidget;
    auto* mainLayout = new QVBoxLayout(m_mainPage);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    m_statsBar = new StatsBar;
    m_statsBar->setShortcutHint(shortcutText(commands::kToggleMode));
    mainLayout->addWidget(m_statsBar, 0);

    m_commitCard = new CommitCard;
    m_commitCard->hide();
    mainLayout->addWidget(m_commitCard, 0);

    m_filterBox = new FileFilterBox;
    m_filterEdit = m_filterBox->edit();
    m_filterCount = m_filterBox->countLabel();

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setChildrenCollapsible(false);
    mainLayout->addWidget(m_splitter, 1);

    m_fileTree = new FileTree;
    if (auto* strip = m_fileTree->headerStrip(); strip && strip->layout())
        strip->layout()->addWidget(m_filterBox);

    m_diffPane = new DiffPane;
    m_fileCombo = new QComboBox;
    m_fileComboModel = new FileComboModel(m_fileCombo);
    m_fileCombo->setModel(m_fileComboModel);
    // Sizing to the longest of tens of thousands of paths would measure them all.
    m_fileCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_fileCombo->setMinimumContentsLength(20);
    m_fileCombo->hide();
    m_diffPane->addHeaderAlternative(m_fileCombo);

    m_splitter->addWidget(m_fileTree);
    m_splitter->addWidget(m_diffPane);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({m_scale.px(Settings::instance().treeWidth()), 600});
    m_splitter->setContextMenuPolicy(Qt::CustomContextMenu);

    m_readingPage = new QWidget;
    auto* readingLayout = new QVBoxLayout(m_readingPage);
    m_readingLabel = new QLabel(QStringLiteral("Reading patch..."));
    m_readingLabel->setTextFormat(Qt::PlainText);
    m_readingLabel->setAlignment(Qt::AlignCenter);
    readingLayout->addStretch(1);
    readingLayout->addWidget(m_readingLabel, 0);
    readingLayout->addStretch(2);

    m_pages->addWidget(m_mainPage);
    m_pages->addWidget(m_readingPage);
    if (content)
        content->addWidget(m_pages, 0);

    // Keys typed with the viewer focused go to the diff list (to the pane
    // while the list is hidden).
    setFocusProxy(m_diffPane);

    m_commands = new ViewerCommands({this, m_diffPane, m_fileTree, m_filterEdit},
                                    {[this] { setMode(isSplit() ? ViewMode::Unified : ViewMode::Split, true); },
                                     [this] { requestTextView(); }, [this](int dir) { stepFile(dir); }},
                                    this);
    m_commands->install();
}

void Quillmere::connectWidgets()
{
    connect(m_statsBar, &StatsBar::modeChanged, this,
            [this](bool split) { setMode(split ? ViewMode::Split : ViewMode::Unified, true); });
    connect(m_statsBar, &StatsBar::trimContextToggled, this, [this](bool on) {
        Settings::instance().setTrimContext(on);
        refresh();
    });
    connect(m_statsBar, &StatsBar::wrapToggled, this, &Quillmere::onWrapToggled);
    connect(m_filterEdit, &QLineEdit::textChanged, this, [this] { m_filterTimer.start(); });
    connect(&m_filterTimer, &QTimer::timeout, this, [this] { applyFilter(m_filterEdit->text()); });
    connect(m_fileTree, &FileTree::clearFilterRequested, this, [this] {
        m_filterEdit->clear();
        m_filterEdit->setFocus(Qt::OtherFocusReason);
    });
    connect(m_fileTree, &FileTree::focusDiffRequested, this, [this] {
        m_diffPane->setFocus(Qt::OtherFocusReason);  // a hidden list cannot take keys
        DiffListView* list = m_diffPane->list();
        if (!list->currentIndex().isValid() && list->model()->rowCount() > 0)
            list->setCurrentIndex(list->model()->index(0, 0));
    });
    connect(m_fileTree, &FileTree::fileSelected, this, [this](int i) {
        // The user moves in the tree: the focus stays there.
        m_treeHoldsListFocus = false;
        selectFile(i);
    });
    connect(m_fileTree, &FileTree::commitSelected, this, [this](int c) {
        // A cover letter's row holds no file: the card shows the letter.
        const ScanOutcome* scan = outcome();
        if (m_commitCard && scan && c >= 0 && c < scan->commits.size() && scan->commits.at(c).coverLetter)
            m_commitCard->setCommit(&scan->commits.at(c));
    });
    connect(m_fileTree, &FileTree::copyPathRequested, this, [this](int i) {
        if (const DiffFile* file = m_session->file(i))
            copied(copyPathToClipboard(*file));
    });
    connect(m_fileTree, &FileTree::copySectionRequested, this, [this](int i) {
        if (const DiffFile* file = m_session->file(i))
            copied(copySectionToClipboard(contextPath(), *outcome(), *file, m_session->encodingOf(i)));
    });
    connect(m_diffPane, &DiffPane::message, this, &Quillmere::showMessage);
    connect(m_diffPane, &DiffPane::wrapAvailability, m_statsBar, &StatsBar::setWrapAvailability);
    connect(m_diffPane, &DiffPane::listHiding, this, &Quillmere::onListHiding);
    connect(m_diffPane, &DiffPane::listShown, this, &Quillmere::onListShown);
    connect(m_fileCombo, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        bool ok = false;
        const int file = m_fileCombo->itemData(i, Qt::UserRole).toInt(&ok);
        if (ok && file >= 0)
            selectFile(file);
    });
    connect(&m_treeWidthTimer, &QTimer::timeout, this, &Quillmere::flushTreeWidth);
    connect(m_splitter, &QSplitter::splitterMoved, this, &Quillmere::onSplitterMoved);
}

void Quillmere::showMessage(const QString& text)
{
    emit sigCommand(Message, text);
}

void Quillmere::copied(const QString& message)
{
    if (!message.isEmpty())
        showMessage(message);
}

void Quillmere::applyTheme()
{
    applyViewerTheme({this, m_statsBar, m_textButton.data(), m_fileTree, m_commitCard, m_diffPane, m_fileCombo,
                      m_readingLabel, m_mainPage, m_filterBox, m_filterEdit, m_filterCount},
                     m_scale, m_dark);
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

const ScanOutcome* Quillmere::outcome() const
{
    return m_session->outcome();
}

const QList<int>& Quillmere::recentFiles() const
{
    return m_session->recentFiles();
}

bool Quillmere::hasWorker() const
{
    return m_session->hasScanJob() || m_session->hasRowsJob();
}

int Quillmere::generation() const
{
    return m_session->generation();
}

const DiffFile* Quillmere::currentFileRecord() const
{
    return m_session->file(m_currentFile);
}

const ViewState& Quillmere::viewState() const
{
    static const ViewState none;
    return m_diffPane ? m_diffPane->viewState() : none;
}

int Quillmere::changedFileCount() const
{
    return outcome() ? m_session->totals().changed : 0;
}

std::pair<qint64, qint64> Quillmere::lineTotals() const
{
    if (!outcome())
        return {0, 0};
    return {m_session->totals().added, m_session->totals().removed};
}

void Quillmere::startScan()
{
    if (!m_session->startScan(contextPath()))
        emit sigCommand(LoadState, int(LoadFailed));
}

void Quillmere::onLoadFailed(const QString& message)
{
    // The host shows its own fallback; the sentence says why.
    if (!message.isEmpty())
        showMessage(message);
    emit sigCommand(LoadState, int(LoadFailed));
}

void Quillmere::onLoaded()
{
    populate();
    emit sigCommand(LoadState, int(Loaded));
}

void Quillmere::populate()
{
    const ScanOutcome* scan = outcome();
    if (!scan)
        return;
    m_pages->setCurrentWidget(m_mainPage);
    const auto [added, removed] = lineTotals();
    m_statsBar->setStats(changedFileCount(), int(added), int(removed));
    if (const std::shared_ptr<PathTree> built = m_session->takePathTree())
        m_pathTree = std::move(*built);
    else
        m_pathTree.build(scan);
    m_fileTree->setSource(scan, &m_pathTree);
    m_currentFile = -1;
    applyFilter(m_filterEdit ? m_filterEdit->text() : QString());
    // A tree of a million rows is laid out over later turns of the event
    // loop; the first file's row is laid out as it is selected.
    selectFirstFile();
}

void Quillmere::selectFirstFile()
{
    // A file chosen meanwhile stays chosen.
    const ScanOutcome* scan = outcome();
    if (!scan || m_currentFile >= 0)
        return;
    int first = -1;
    for (int i = 0; i < scan->files.size(); ++i) {
        const DiffFile& f = scan->files.at(i);
        if (f.hunkCount > 0 || f.status != FileStatus::Unknown) {
            first = i;
            break;
        }
    }
    if (first < 0 && !scan->files.isEmpty())
        first = 0;
    if (first >= 0)
        selectFile(first);
}

void Quillmere::applyFilter(const QString& text)
{
    if (!m_fileTree)
        return;
    // A freshly built tree already has the empty filter applied.
    if (text != m_pathTree.filterText())
        m_fileTree->setFilter(text);
    // The counter counts the files the stats bar counts.
    int shown = 0;
    if (outcome() && m_pathTree.filterKey().isEmpty()) {
        // Every file is shown: no need to visit a million of them.
        shown = changedFileCount();
    } else if (const ScanOutcome* scan = outcome()) {
        for (const int i : m_pathTree.visibleFileIndices())
            shown += countsAsChanged(scan->files.at(i));
    }
    m_filterBox->setCounts(shown, changedFileCount());
    rebuildFileCombo();
}

void Quillmere::selectFile(int i)
{
    const DiffFile* file = m_session->file(i);
    if (!file)
        return;
    if (i == m_currentFile) {
        if (!m_session->hasRowsJob() && m_session->needsRows(i))
            requestMaterialize(i);
        m_fileTree->selectFile(i);
        return;
    }
    m_currentFile = i;
    m_fileTree->selectFile(i);
    if (m_fileCombo) {
        const int item = m_fileComboModel->rowOfFile(i);  // a search, not a walk over every item
        if (item >= 0) {
            const QSignalBlocker block(m_fileCombo);
            m_fileCombo->setCurrentIndex(item);
        }
    }
    if (m_commitCard) {
        const int c = file->commitIndex;
        if (c < 0 || c >= outcome()->commits.size())
            m_commitCard->clearCommit();
        else
            m_commitCard->setCommit(&outcome()->commits.at(c));
    }
    requestMaterialize(i);
}

void Quillmere::requestMaterialize(int i)
{
    if (!m_session->file(i))
        return;
    const FileSession::RowsRequest request = m_session->requestRows(i);
    // The header names the file asked for from now on, also when its rows
    // never come (no worker, no path).
    m_diffPane->setFile(i, m_session->file(i));
    if (request == FileSession::RowsRequest::Held)
        refresh();
    else if (request == FileSession::RowsRequest::NoPatch)
        m_diffPane->clearRows();
    else
        m_diffPane->showStatus(request == FileSession::RowsRequest::Started
                                   ? QStringLiteral("Loading changes…")
                                   : QStringLiteral("Unable to start the parse worker"));
}

void Quillmere::onFileReady(int i)
{
    if (i != m_currentFile)
        return;
    refresh();
}

void Quillmere::requestInfo()
{
    if (const ScanOutcome* scan = outcome()) {
        const QString encoding = currentFileRecord() ? m_session->encodingOf(m_currentFile) : QString();
        emit sigCommand(InfoList, QVariant::fromValue(infoList(*scan, m_session->totals(), encoding)));
    }
}

void Quillmere::refresh()
{
    if (!m_diffPane)
        return;
    ViewState wanted;
    wanted.mode = m_mode;
    wanted.wrap = Settings::instance().wrap();
    wanted.trimContext = Settings::instance().trimContext();
    m_diffPane->showRows(m_session->rowsFor(m_currentFile), wanted);
}

void Quillmere::stepFile(int dir)
{
    if (!outcome())
        return;
    const QList<int> list = m_pathTree.visibleFileIndices();
    if (list.isEmpty())
        return;
    const int p = int(list.indexOf(m_currentFile));
    const int candidate = p < 0 ? 0 : p + dir;
    if (candidate >= 0 && candidate < list.size()) {
        const int file = list.at(candidate);
        if (file != m_currentFile) {
            selectFile(file);
            m_diffPane->scrollToTop();
        }
        return;
    }
    showMessage(dir <= 0 ? QStringLiteral("First file") : QStringLiteral("Last file"));
}

void Quillmere::rebuildFileCombo()
{
    if (!m_fileCombo)
        return;
    const QSignalBlocker block(m_fileCombo);
    QList<int> files;
    if (outcome())
        files = m_pathTree.visibleFileIndices();
    const bool hidden = outcome() && m_currentFile >= 0
        && !std::binary_search(files.cbegin(), files.cend(), m_currentFile);
    m_fileComboModel->setFiles(outcome(), std::move(files), hidden ? m_currentFile : -1);
    m_fileCombo->setCurrentIndex(m_fileComboModel->rowOfFile(m_currentFile));
}

void Quillmere::adaptLayout()
{
    if (!m_fileTree || !m_splitter || !m_diffPane)
        return;
    const double s = m_scale.factor;
    const double m = m_monoAdvanceOverride > 0 ? m_monoAdvanceOverride
                                               : QFontMetricsF(monoFont(m_scale)).horizontalAdvance(QLatin1Char('M'));
    const double threshold = 2 * (60 * m + 42 * s) + s;
    const bool narrow = width() > 0 && width() < roundHalfAway(threshold);
    if (narrow != m_compact) {
        m_compact = narrow;
        if (narrow) {
            flushTreeWidth();
            m_fileTree->hide();
            if (m_fileCombo) {
                m_fileCombo->show();
                m_diffPane->setHeaderLineShown(false);
            }
            if (m_filterBox && m_statsBar && m_statsBar->slot()->layout())
                m_statsBar->slot()->layout()->addWidget(m_filterBox);
        } else {
            m_fileTree->show();
            if (m_fileCombo) {
                m_fileCombo->hide();
                m_diffPane->setHeaderLineShown(true);
            }
            if (m_filterBox && m_fileTree->headerStrip()->layout())
                m_fileTree->headerStrip()->layout()->addWidget(m_filterBox);
            applyTreeWidth();
        }
    }
    const bool preferSplit = Settings::instance().preferredMode() == ViewMode::Split;
    if (narrow && isSplit()) {
        m_mode = ViewMode::Unified;
        m_statsBar->setSplit(false);
        refresh();
    } else if (!narrow && !isSplit() && preferSplit) {
        m_mode = ViewMode::Split;
        m_statsBar->setSplit(true);
        refresh();
    }
    m_diffPane->updateSidewaysScroll();
}

void Quillmere::setMode(ViewMode mode, bool persist)
{
    if (persist && m_compact) {
        m_statsBar->setSplit(isSplit());
        showMessage(QStringLiteral("Split view needs a wider window"));
        return;
    }
    m_mode = mode;
    m_statsBar->setSplit(isSplit());
    if (persist)
        Settings::instance().setPreferredMode(mode);
    refresh();
    adaptLayout();
}

void Quillmere::onWrapToggled(bool on)
{
    if (on && !m_diffPane->wrapAllowed()) {
        showMessage(kWrapMessage);
        return;
    }
    Settings::instance().setWrap(on);
    refresh();
}

void Quillmere::onSplitterMoved()
{
    const QList<int> sizes = m_splitter->sizes();
    m_pendingTreeWidth = sizes.isEmpty() ? 0 : sizes.first();
    m_treeWidthTimer.start();
    m_diffPane->updateSidewaysScroll();
}

// The setting holds the width at scale 1; on screen it is scaled.
void Quillmere::applyTreeWidth()
{
    if (!m_splitter)
        return;
    const int w = m_scale.px(Settings::instance().treeWidth());
    m_splitter->setSizes({w, qMax(1, width() - w)});
}

void Quillmere::flushTreeWidth()
{
    if (m_treeWidthTimer.isActive())
        m_treeWidthTimer.stop();
    if (m_pendingTreeWidth <= 0)
        return;
    const int w = m_pendingTreeWidth;
    m_pendingTreeWidth = -1;
    Settings::instance().setTreeWidth(roundHalfAway(w / m_scale.factor));
}

void Quillmere::onListHiding(bool fileWithoutRows)
{
    // A file without rows leaves nothing to come back for: the tree, where
    // the user can move on, takes the keys. Hiding the focused list would
    // hand the focus on along the tab chain, out of the viewer, so the
    // focus moves first; otherwise the pane keeps it.
    if (fileWithoutRows && !m_compact && m_fileTree && !m_fileTree->isHidden()) {
        m_fileTree->focusList(Qt::OtherFocusReason);
        m_treeHoldsListFocus = true;
    }
}

void Quillmere::onListShown()
{
    if (m_treeHoldsListFocus && m_fileTree && m_fileTree->listHasFocus())
        m_diffPane->list()->setFocus(Qt::OtherFocusReason);
    m_treeHoldsListFocus = false;
}
