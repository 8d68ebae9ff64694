/*
 * Keeps what viewers share: a pointer to the host's context handle, the start time of a load and a
 * root layout without margins or spacing. The getters follow the handle afresh on each call and
 * fall back to an empty path, theme 0, scale 1.0 or no properties while there is no context. A
 * direct connection made in the constructor logs the time since stampLoadStart when a Loaded state
 * is sent, so the stamp has to come first.
 */
#include "contract/viewerbase.h"

#include <QDebug>
#include <QMetaType>
#include <QVBoxLayout>

struct ViewerBase::Private {
    ViewerContextHandle* context = nullptr;
    std::chrono::steady_clock::time_point loadStart{};
    QVBoxLayout* rootLayout = nullptr;
};

void registerViewerInfoList()
{
    // A function-local static runs the registration once, on the first call, however many viewers
    // are built.
    static const bool registered = [] {
        qRegisterMetaType<std::pair<QString, QString>>();
        qRegisterMetaType<ViewerInfoList>();
        return true;
    }();
    (void)registered;
}

ViewerBase::ViewerBase(QWidget* parent) : QWidget(parent, Qt::WindowFlags()), d(new Private)
{
    registerViewerInfoList();
    d->rootLayout = new QVBoxLayout;
    setLayout(d->rootLayout);
    d->rootLayout->setSpacing(0);
    d->rootLayout->setContentsMargins(0, 0, 0, 0);
    connect(this, &ViewerBase::sigCommand, this, &ViewerBase::logCommand, Qt::DirectConnection);
}

ViewerBase::~ViewerBase()
{
    delete d->rootLayout;  // the widget forgets its layout when it goes
    delete d;
}

void ViewerBase::requestInfo() {}
void ViewerBase::copy() {}
void ViewerBase::setScale(double) {}
void ViewerBase::setTheme(int) {}

void ViewerBase::setContextHandle(void* handle)
{
    // Just the pointer is stored, so the handle has to live as long as the viewer may read it;
    // null is allowed, as viewerContext tests for it.
    d->context = static_cast<ViewerContextHandle*>(handle);
}

void ViewerBase::stampLoadStart()
{
    d->loadStart = std::chrono::steady_clock::now();
}

const ViewerContext* ViewerBase::viewerContext() const
{
    return d->context ? d->context->context : nullptr;
}

QString ViewerBase::contextPath() const
{
    const ViewerContext* c = viewerContext();
    return c ? c->path : QString();
}

int ViewerBase::contextTheme() const
{
    const ViewerContext* c = viewerContext();
    return c ? c->theme : 0;
}

double ViewerBase::contextScale() const
{
    const ViewerContext* c = viewerContext();
    return c ? c->scale : 1.0;
}

QVariantHash ViewerBase::contextProperties() const
{
    const ViewerContext* c = viewerContext();
    return c ? c->properties : QVariantHash();
}

QVBoxLayout* ViewerBase::rootLayout() const
{
    return d->rootLayout;
}

std::chrono::steady_clock::time_point ViewerBase::loadStart() const
{
    return d->loadStart;
}

void ViewerBase::logCommand(int view_command_type, const QVariant& data)
{
    if (view_command_type != LoadState || data.toInt() != Loaded)
        return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - d->loadStart);
    qDebug() << "[wnd] [timer] elapsed:" << this << static_cast<qint64>(elapsed.count()) << "ms";
}
