/*
 * Shows one viewer widget in a window with three stacked pages (the viewer, a failure message, the
 * raw text), an info panel at the side and a control bar below. openViewer wires the viewer up and
 * starts its load. From then on the viewer reports through onViewerCommand, which records the load
 * state, changes the page, fills the panel or shows a notice, then hands log lines to the callback
 * if one is set. The viewer is given a pointer to m_handle, which in turn points at m_context, so
 * both members have to outlive it.
 */
#include "previewwindow.h"

#include "controlbarfont.h"

#include "contract/viewcommand.h"
#include "contract/viewerbase.h"

#include <QBoxLayout>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSequentialIterable>
#include <QStackedWidget>
#include <QTimer>

namespace {

// Counted in bytes, not characters: 8 * 1024 * 1024 = 8388608. It bounds what showTextPage loads
// into the text widget at once.
constexpr qint64 kTextViewLimit = 8 * 1024 * 1024;

QString plainEscaped(const QString& s)
{
    return s.toHtmlEscaped();
}

// Reads the (label, value) lines of an InfoList answer through the
// meta-type system's sequence and pair views.
QList<std::pair<QString, QString>> infoLines(const QVariant& data)
{
    QList<std::pair<QString, QString>> out;
    // An answer that is no sequence gives an empty list, so the caller shows an empty panel
    // instead of failing.
    if (!data.canConvert<QVariantList>() && !data.canConvert<QSequentialIterable>())
        return out;
    const QSequentialIterable it = data.value<QSequentialIterable>();
    for (auto i = it.begin(); i != it.end(); ++i) {
        const QVariant v = *i;
        // A pair of strings is taken as it is. A pair of variants is turned into text half by
        // half, so (3, true) becomes "3" and "true". Elements of another kind are left out
        // silently.
        if (v.canConvert<std::pair<QString, QString>>()) {
            out.append(v.value<std::pair<QString, QString>>());
        } else if (v.canConvert<QVariantPair>()) {
            const QVariantPair p = v.value<QVariantPair>();
            out.append({p.first.toString(), p.second.toString()});
        }
    }
    return out;
}

}  // namespace

PreviewWindow::PreviewWindow(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Vantor preview"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_pages = new QStackedWidget(this);
    body->addWidget(m_pages, 1);
    m_info = new QLabel(this);
    // The text comes from the viewer. With the label's default automatic detection, a value that
    // looks like HTML would be rendered as markup.
    m_info->setTextFormat(Qt::PlainText);
    m_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_info->setMargin(8);
    m_info->setFrameShape(QFrame::StyledPanel);
    m_info->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_info->hide();
    body->addWidget(m_info, 0);
    outer->addLayout(body, 1);

    // The pages are made without a parent because the stack takes ownership in addWidget. This one
    // is added first, which makes it the current page at the start.
    m_viewerPage = new QWidget;
    auto* viewerLayout = new QVBoxLayout(m_viewerPage);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_viewerPage);

    m_failurePage = new QWidget;
    auto* failLayout = new QVBoxLayout(m_failurePage);
    m_failureLabel = new QLabel;
    m_failureLabel->setTextFormat(Qt::PlainText);
    m_failureLabel->setAlignment(Qt::AlignCenter);
    m_failureLabel->setWordWrap(true);
    auto* asText = new QPushButton(QStringLiteral("Open as text"));
    connect(asText, &QPushButton::clicked, this, &PreviewWindow::showTextPage);
    failLayout->addStretch(1);
    failLayout->addWidget(m_failureLabel);
    failLayout->addWidget(asText, 0, Qt::AlignHCenter);
    failLayout->addStretch(2);
    m_pages->addWidget(m_failurePage);

    m_textPage = new QWidget;
    auto* textLayout = new QVBoxLayout(m_textPage);
    textLayout->setContentsMargins(4, 4, 4, 4);
    m_textNote = new QLabel;
    m_textNote->setTextFormat(Qt::PlainText);
    m_textNote->hide();
    m_textView = new QPlainTextEdit;
    m_textView->setReadOnly(true);
    m_textView->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* back = new QPushButton(QStringLiteral("Back to the structured view"));
    // The text page can be reached from a working viewer or from the failure page, so the way back
    // depends on the state: unless the viewer still exists and has reported Loaded, it leads to
    // the failure page.
    connect(back, &QPushButton::clicked, this, [this] {
        if (m_viewer && m_loadState == Loaded)
            showViewerPage();
        else
            showFailurePage();
    });
    textLayout->addWidget(m_textNote);
    textLayout->addWidget(m_textView, 1);
    textLayout->addWidget(back, 0, Qt::AlignLeft);
    m_pages->addWidget(m_textPage);

    auto* bar = new QWidget(this);
    m_controlBar = bar;
    m_controls = new QHBoxLayout(bar);
    m_controls->setContentsMargins(6, 2, 6, 2);
    m_notice = new QLabel;
    m_notice->setTextFormat(Qt::PlainText);
    m_controls->addWidget(m_notice, 0);
    auto* infoButton = new QPushButton(QStringLiteral("Info"));
    infoButton->setFlat(true);
    // Without this a click on the button would take the keyboard focus away from the viewer.
    infoButton->setFocusPolicy(Qt::NoFocus);
    // Hiding is done at once, but showing is not: the click only asks the viewer, and the panel
    // appears when its InfoList command arrives.
    connect(infoButton, &QPushButton::clicked, this, [this] {
        if (m_info->isVisible())
            m_info->hide();
        else
            requestInfo();
    });
    m_controls->addWidget(infoButton, 0);
    outer->addWidget(bar, 0);

    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    m_noticeTimer->setInterval(3000);
    connect(m_noticeTimer, &QTimer::timeout, m_notice, &QLabel::clear);
}

// Members are destroyed before the QWidget base deletes its children, so a viewer left to the base
// would outlive the m_context and m_handle it was pointed at. The QPointer is null if the viewer
// is already gone, and deleting null does nothing.
PreviewWindow::~PreviewWindow()
{
    // The viewer goes before the rest of the window, while its control bar
    // still exists.
    delete m_viewer.data();
}

// Expects a non-null viewer, which becomes a child of the viewer page through its layout. The
// context is copied into the window first, because the handle has to point at something that lives
// as long as the viewer, not at the caller's object.
void PreviewWindow::openViewer(ViewerBase* viewer, const ViewerContext& context)
{
    m_context = context;
    m_controlBar->setFont(controlBarFont(m_controlBar->font(), context.scale));
    m_handle.context = &m_context;
    m_viewer = viewer;
    m_viewerPage->layout()->addWidget(viewer);
    // Connected before load(), so a command sent while loading is not lost. Signal, slot and the
    // methods invoked below are looked up by name at run time: a renamed one still compiles and
    // fails only when run.
    connect(viewer, SIGNAL(sigCommand(int,QVariant)), this, SLOT(onViewerCommand(int,QVariant)));
    QMetaObject::invokeMethod(viewer, "setContextHandle", Q_ARG(void*, &m_handle));
    QMetaObject::invokeMethod(viewer, "stampLoadStart");
    const QSize size = viewer->contentSize();
    if (size.isValid() && !size.isEmpty())
        resize(size);
    // Null when the viewer has no layout or one that is not a box layout; load() is then passed
    // that null.
    auto* content = qobject_cast<QBoxLayout*>(viewer->layout());
    viewer->load(content, m_controls);
    showViewerPage();
    viewer->setFocus(Qt::OtherFocusReason);
}

void PreviewWindow::requestInfo()
{
    if (m_viewer)
        m_viewer->requestInfo();
}

QString PreviewWindow::infoText() const
{
    return m_info->text();
}

void PreviewWindow::onViewerCommand(int type, const QVariant& data)
{
    QStringList lines;
    switch (type) {
    case LoadState:
        // Stored before any page is chosen, since the text page's back button decides by it. The
        // clock is optional; without one m_loadedAt keeps its earlier value.
        m_loadState = data.toInt();
        if (m_clock)
            m_loadedAt = m_clock();
        lines << (m_loadState == Loaded ? QStringLiteral("LoadState Loaded")
                  : m_loadState == LoadFailed ? QStringLiteral("LoadState LoadFailed")
                                              : QStringLiteral("LoadState %1").arg(m_loadState));
        if (m_loadState == LoadFailed)
            showFailurePage();
        break;
    case Message:
        lines << QStringLiteral("Message ") + data.toString();
        showNotice(data.toString());
        break;
    case InfoList: {
        lines << QStringLiteral("InfoList");
        QStringList panel;
        // Each entry goes out twice: indented by two spaces under the "InfoList" line for the log,
        // and without indent for the panel.
        for (const auto& [label, value] : infoLines(data)) {
            lines << QStringLiteral("  ") + label + QStringLiteral(": ") + value;
            panel << label + QStringLiteral(": ") + value;
        }
        m_info->setText(panel.join(QLatin1Char('\n')));
        m_info->show();
        break;
    }
    case SwitchViewer:
        lines << QStringLiteral("SwitchViewer ") + data.toString();
        // Only the name "Text" changes the page; another name is just logged.
        if (data.toString() == QLatin1String("Text"))
            showTextPage();
        break;
    default:
        lines << QStringLiteral("Command %1").arg(type);
        break;
    }
    // Called last, so a callback that asks this window for loadState() or infoText() sees the
    // command already applied.
    if (m_log)
        m_log(lines);
}

void PreviewWindow::showViewerPage()
{
    m_pages->setCurrentWidget(m_viewerPage);
    if (m_viewer)
        m_viewer->setFocus(Qt::OtherFocusReason);
}

void PreviewWindow::showFailurePage()
{
    m_failureLabel->setText(QStringLiteral("This file cannot be shown as a structured diff:\n%1")
                                .arg(QFileInfo(m_context.path).fileName()));
    // The label itself is plain text, but this tool tip is written as HTML, so the path is
    // escaped; a folder named "a<b" would otherwise break the markup. pre-wrap keeps runs of
    // spaces in the path visible.
    m_failureLabel->setToolTip(QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(plainEscaped(m_context.path)));
    m_pages->setCurrentWidget(m_failurePage);
}

void PreviewWindow::showTextPage()
{
    QFile f(m_context.path);
    QString text;
    m_textNote->hide();
    if (f.open(QIODevice::ReadOnly)) {
        // The cut is made at a byte, so a multi-byte character split by the limit ends in a
        // replacement character.
        const QByteArray bytes = f.read(kTextViewLimit);
        text = QString::fromUtf8(bytes);
        // A file of exactly the limit is already at its end here and gets no note; one byte more
        // brings it up.
        if (!f.atEnd()) {
            m_textNote->setText(QStringLiteral("Showing the first 8 MB of the file."));
            m_textNote->show();
        }
    } else {
        m_textNote->setText(QStringLiteral("The file could not be read."));
        m_textNote->show();
    }
    m_textView->setPlainText(text);
    m_pages->setCurrentWidget(m_textPage);
    m_textView->setFocus(Qt::OtherFocusReason);
}

void PreviewWindow::showNotice(const QString& text)
{
    m_notice->setText(text);
    // Starting a running timer begins its interval anew, so a notice that replaces another still
    // gets its full 3000 ms.
    m_noticeTimer->start();
}
