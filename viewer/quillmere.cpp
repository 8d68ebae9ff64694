// Construction, the widget tree, the host's operations and destruction.
#include "viewer/quillmere.h"

#include "diffview/difflistview.h"
#include "diffview/diffpane.h"
#include "filetree/filefilterbox.h"
#include "filetree/filetree.h"
#include "header/commitcard.h"
#include "header/statsbar.h"
#include "settings/settings.h"
#include "viewer/commandkeys.h"
#include "viewer/filecombomodel.h"
#include "viewer/filesession.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>

using namespace patch;
using namespace patch::ui;

namespace {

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
    if (m_diffPane) {
        m_diffPane->list()->removeEventFilter(this);
        m_diffPane->removeEventFilter(this);
        m_diffPane->disconnect(this);
    }
    for (QObject* o : {static_cast<QObject*>(m_fileTree), static_cast<QObject*>(m_filterEdit)}) {
        if (o)
            o->removeEventFilter(this);
    }
    if (m_fileTree)
        m_fileTree->removeListFilter(this);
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
    createShortcuts();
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

    // The pane holds the focus while a file's rows load; the file, hunk and
    // copy keys work there too.
    for (QObject* o : {static_cast<QObject*>(m_diffPane->list()), static_cast<QObject*>(m_fileTree),
                       static_cast<QObject*>(m_filterEdit), static_cast<QObject*>(m_diffPane)})
        o->installEventFilter(this);
    m_fileTree->installListFilter(this);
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
        focusDiff();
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
    connect(m_fileTree, &FileTree::copyPathRequested, this, &Quillmere::copyPath);
    connect(m_fileTree, &FileTree::copySectionRequested, this, &Quillmere::copySection);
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

void Quillmere::requestTextView()
{
    emit sigCommand(SwitchViewer, QStringLiteral("Text"));
}

void Quillmere::resizeEvent(QResizeEvent* event)
{
    ViewerBase::resizeEvent(event);
    adaptLayout();
}
