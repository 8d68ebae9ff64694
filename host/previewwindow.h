#pragma once
// The stand-in host's preview window: embeds one viewer, gives it a control
// bar, and reacts to the commands the viewer sends.

#include "contract/viewerbase.h"
#include "contract/viewercontext.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Called for every command as it arrives, already formatted as lines.
    using CommandLog = std::function<void(const QStringList& lines)>;

    explicit PreviewWindow(QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Takes a viewer made by the plugin, hands it the context and starts its load.
    void openViewer(ViewerBase* viewer, const ViewerContext& context);
    void setCommandLog(CommandLog log) { m_log = std::move(log); }

    ViewerBase* viewer() const { return m_viewer; }
    int loadState() const { return m_loadState; }  // 0 until the viewer reports
    // A clock for timing reports; loadedAt() is its reading when the load state came.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    qint64 loadedAt() const { return m_loadedAt; }
    void requestInfo();
    QString infoText() const;

private slots:
    void onViewerCommand(int type, const QVariant& data);

private:
    void showFailurePage();
    void showTextPage();
    void showViewerPage();
    void showNotice(const QString& text);

    ViewerContext m_context;
    ViewerContextHandle m_handle;
    QPointer<ViewerBase> m_viewer;
    int m_loadState = 0;
    std::function<qint64()> m_clock;
    qint64 m_loadedAt = 0;
    CommandLog m_log;

    QStackedWidget* m_pages = nullptr;
    QWidget* m_viewerPage = nullptr;
    QWidget* m_failurePage = nullptr;
    QLabel* m_failureLabel = nullptr;
    QWidget* m_textPage = nullptr;
    QPlainTextEdit* m_textView = nullptr;
    QLabel* m_textNote = nullptr;
    QHBoxLayout* m_controls = nullptr;
    QWidget* m_controlBar = nullptr;  // the notices and the viewer's buttons
    QLabel* m_notice = nullptr;
    QTimer* m_noticeTimer = nullptr;
    QLabel* m_info = nullptr;
};
