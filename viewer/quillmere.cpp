#include "viewer/quillmere.h"

#include "scan/scanjob.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <cmath>

namespace {

int scaled(int n, double s)
{
    const double v = n * s;
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}

bool usableSize(const QVariant& v)
{
    if (!v.canConvert<QSize>())
        return false;
    const QSize s = v.toSize();
    return s.isValid() && !s.isEmpty();
}

}  // namespace

Quillmere::Quillmere(QWidget* parent) : ViewerBase(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

Quillmere::~Quillmere()
{
    // The "Text" button and its stretch live in the host's control bar.
    if (m_textButton)
        delete m_textButton.data();
    if (m_controls && m_controlsStretch) {
        const int at = m_controls->indexOf(m_controlsStretch);
        if (at >= 0)
            delete m_controls->takeAt(at);
    }
    m_worker.stop(0);
    m_worker = patch::WorkerHandle();
}

QString Quillmere::name() const
{
    return QStringLiteral("Quillmere");
}

QSize Quillmere::contentSize() const
{
    const double s = contextScale();
    const QVariantHash props = contextProperties();
    const QVariant target = props.value(QStringLiteral("size_target_viewer"));
    if (usableSize(target))
        return target.toSize();
    QSize size(scaled(960, s), scaled(680, s));
    size = size.expandedTo(QSize(scaled(480, s), scaled(360, s)));
    const QVariant max = props.value(QStringLiteral("size_max_viewer"));
    if (usableSize(max))
        size = size.boundedTo(max.toSize());
    return size;
}

void Quillmere::requestInfo()
{
    if (!m_outcome)
        return;
}

void Quillmere::copy() {}

void Quillmere::setScale(double scale)
{
    m_scale = scale > 0 ? scale : 1.0;
    applyTheme();
}

void Quillmere::setTheme(int theme)
{
    m_dark = theme == 1;
    applyTheme();
}

void Quillmere::load(QBoxLayout* content, QBoxLayout* controls)
{
    m_scale = contextScale() > 0 ? contextScale() : 1.0;
    m_dark = contextTheme() == 1;
    m_pages = new QStackedWidget(this);
    m_mainPage = new QWidget;
    m_readingPage = new QWidget;
    auto* readingLayout = new QVBoxLayout(m_readingPage);
    m_readingLabel = new QLabel(QStringLiteral("Reading patch..."));
    m_readingLabel->setAlignment(Qt::AlignCenter);
    readingLayout->addStretch(1);
    readingLayout->addWidget(m_readingLabel, 0);
    readingLayout->addStretch(2);
    m_pages->addWidget(m_mainPage);
    m_pages->addWidget(m_readingPage);
    if (content)
        content->addWidget(m_pages, 0);
    if (controls) {
        controls->addStretch(1);
        m_controls = controls;
        m_controlsStretch = controls->itemAt(controls->count() - 1)->spacerItem();
        auto* button = new QPushButton(QStringLiteral("Text"), this);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QStringLiteral("View as text (Alt+T)"));
        connect(button, &QPushButton::clicked, this,
                [this] { emit sigCommand(SwitchViewer, QStringLiteral("Text")); });
        controls->addWidget(button, 0);
        m_textButton = button;
    }
    applyTheme();
    startScan();
}

void Quillmere::startScan()
{
    const QString path = contextPath();
    if (path.isEmpty()) {
        emit sigCommand(LoadState, int(LoadFailed));
        return;
    }
    m_worker.stop(0);
    m_worker = patch::WorkerHandle::forReceiver(this);
    patch::WorkerHandle job = m_worker;
    if (!m_worker.start([job, path] { job.post(patch::runScan(path, job.cancelFlag())); })) {
        m_worker = patch::WorkerHandle();
        emit sigCommand(LoadState, int(LoadFailed));
    }
}

void Quillmere::onScanResult(std::shared_ptr<patch::ScanOutcome> result)
{
    if (!result || result->cancelled)
        return;
    if (result->failed) {
        emit sigCommand(LoadState, int(LoadFailed));
        return;
    }
    m_outcome = std::move(result);
    emit sigCommand(LoadState, int(Loaded));
}

void Quillmere::onMaterialized(int, int, std::shared_ptr<patch::DiffFile>) {}

void Quillmere::showMessage(const QString& text)
{
    emit sigCommand(Message, text);
}

void Quillmere::applyTheme() {}
