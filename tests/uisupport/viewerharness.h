#pragma once
// A viewer embedded the way the host embeds it, with the commands it sends
// recorded, for widget tests.

#include "contract/viewercontext.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

#include "viewer/quillmere.h"
class QHBoxLayout;

struct SentCommand {
    int type = -1;
    QVariant data;
};

class ViewerHarness : public QObject {
    Q_OBJECT
public:
    explicit ViewerHarness(const QString& path, QSize size = QSize(1200, 800), int theme = 0, double scale = 1.0);
    ~ViewerHarness() override;

    Quillmere* viewer() const { return m_viewer; }
    QWidget* window() const { return m_window; }
    ViewerContext& context() { return m_context; }

    // Loads and waits for the load state; false when none arrived in time.
    bool load(int timeoutMs = 20000);
    int loadState() const;
    // Waits until the selected file is no longer materializing.
    bool waitForRows(int timeoutMs = 20000);
    // Presses `key` on `widget`, runs the calls it queued and waits for
    // the rows it asked for; false when they did not come.
    bool pressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    QList<SentCommand> commands;
    QStringList messages() const;
    void clearCommands() { commands.clear(); }
    // Destroys the viewer now (the window stays).
    void destroyViewer();

private slots:
    void record(int type, const QVariant& data);

private:
    ViewerContext m_context;
    ViewerContextHandle m_handle;
    QWidget* m_window = nullptr;
    QHBoxLayout* m_controls = nullptr;
    QPointer<Quillmere> m_viewer;
};

// Points the process-wide settings at a fresh temporary file holding
// `iniContents` (tests never touch the settings beside the build's plugin).
void useTemporarySettings(const QByteArray& iniContents);

// Threads of this process (Linux), to see that workers end.
int threadCount();

// Waits, running the event loop, until `cond` holds.
bool waitUntil(const std::function<bool()>& cond, int timeoutMs = 20000);
