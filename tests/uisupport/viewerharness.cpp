/*
 * Puts a viewer in a window, records the commands it emits and lets a test wait for their effects.
 * Construction only wires the parts together; load() shows the window, starts the viewer and waits
 * for a load state. Recorded commands pile up in one list, which loadState() and messages()
 * search.
 */
#include "viewerharness.h"

#include "jobends.h"

#include "settings/settings.h"
#include "viewer/quillmere.h"
#include "viewer/viewedflow.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QThread>

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

bool waitUntil(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!cond()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void useTemporarySettings(const QByteArray& iniContents)
{
    static QTemporaryDir* dir = nullptr;
    QStandardPaths::setTestModeEnabled(true);
    delete dir;
    dir = new QTemporaryDir;
    const QString module = dir->filePath(QStringLiteral("module"));
    QDir().mkpath(module);
    if (!iniContents.isEmpty()) {
        QFile f(QDir(module).filePath(QStringLiteral("quillmere.ini")));
        if (f.open(QIODevice::WriteOnly))
            f.write(iniContents);
    }
    patch::Settings::reinitializeForTesting({module, dir->filePath(QStringLiteral("fallback"))});
    // The viewed marks too are kept apart from the user's.
    patch::ViewedFlow::setStorePathForTesting(dir->filePath(QStringLiteral("viewed-marks")));
}

ViewerHarness::ViewerHarness(const QString& path, QSize size, int theme, double scale)
{
    // Runs for the first harness only: settings a test installs after that stay in force for later
    // harnesses.
    static const bool isolated = [] {
        useTemporarySettings({});
        return true;
    }();
    (void)isolated;
    m_context.path = path;
    m_context.theme = theme;
    m_context.scale = scale;
    m_handle.context = &m_context;
    m_window = new QWidget;
    auto* outer = new QVBoxLayout(m_window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget;
    m_controls = new QHBoxLayout(bar);
    m_viewer = new Quillmere(m_window);
    outer->addWidget(m_viewer, 1);
    outer->addWidget(bar, 0);
    m_window->resize(size);
    // Connected before the context is handed over, so a command sent during that call is recorded
    // too.
    connect(m_viewer, &ViewerBase::sigCommand, this, &ViewerHarness::record);
    QMetaObject::invokeMethod(m_viewer, "setContextHandle", Q_ARG(void*, &m_handle));
}

ViewerHarness::~ViewerHarness()
{
    // The viewer goes while m_context and m_handle, which it was given by pointer, still exist.
    // After destroyViewer() the pointer is null and this does nothing.
    delete m_viewer.data();
    delete m_window;
}

bool ViewerHarness::load(int timeoutMs)
{
    m_window->show();
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window, 2000))
        qWarning("the test window did not become active");
    m_viewer->load(qobject_cast<QBoxLayout*>(m_viewer->layout()), m_controls);
    m_viewer->setFocus();
    return waitUntil([this] { return loadState() != 0; }, timeoutMs);
}

int ViewerHarness::loadState() const
{
    // The first recorded state wins: before a second load, call clearCommands(), or the old state
    // ends the wait at once.
    for (const SentCommand& c : commands) {
        if (c.type == LoadState)
            return c.data.toInt();
    }
    return 0;
}

bool ViewerHarness::waitForRows(int timeoutMs)
{
    return waitUntil([this] { return m_viewer && !m_viewer->hasWorker(); }, timeoutMs);
}

bool ViewerHarness::pressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(widget, key, modifiers);
    // Queued calls run first: a worker they start must exist before hasWorker() is asked, or the
    // wait could end too early.
    return patch::test::drainQueuedCalls() && waitForRows();
}

QStringList ViewerHarness::messages() const
{
    QStringList out;
    for (const SentCommand& c : commands) {
        if (c.type == Message)
            out << c.data.toString();
    }
    return out;
}

void ViewerHarness::destroyViewer()
{
    delete m_viewer.data();
}

void ViewerHarness::record(int type, const QVariant& data)
{
    commands.append({type, data});
}
