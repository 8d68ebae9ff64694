#pragma once
// The widget class through which the host drives a viewer. The host calls
// the seven virtual operations below and listens to sigCommand; it reaches
// the two context operations by name through the meta-object system, so it
// links none of this library's code.

#include "contract/viewcommand.h"
#include "contract/viewercontext.h"

#include <QVariant>
#include <QWidget>

#include <chrono>

class QBoxLayout;
class QVBoxLayout;

class ViewerBase : public QWidget {
    Q_OBJECT
public:
    explicit ViewerBase(QWidget* parent = nullptr);
    ~ViewerBase() override;

    virtual QString name() const = 0;
    virtual QSize contentSize() const = 0;
    virtual void requestInfo();
    virtual void copy();
    virtual void setScale(double scale);
    virtual void setTheme(int theme);
    virtual void load(QBoxLayout* content, QBoxLayout* controls) = 0;

    // Host side, called by name: hands over the host's context handle (a
    // ViewerContextHandle*, or null) and stamps the start of a load.
    Q_INVOKABLE void setContextHandle(void* handle);
    Q_INVOKABLE void stampLoadStart();

signals:
    void sigCommand(int view_command_type, QVariant data = QVariant());

protected:
    // The context, or null when the host has given none.
    const ViewerContext* viewerContext() const;
    QString contextPath() const;
    int contextTheme() const;
    double contextScale() const;
    QVariantHash contextProperties() const;
    QVBoxLayout* rootLayout() const;
    std::chrono::steady_clock::time_point loadStart() const;

private:
    void logCommand(int view_command_type, const QVariant& data);

    struct Private;
    Private* d;
};

// Registers ViewerInfoList with the meta-type system (idempotent).
void registerViewerInfoList();
