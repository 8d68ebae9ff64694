#include "plugin/patchplugin.h"

#include "viewer/quillmere.h"

#include <QPointer>

#include <mutex>

ViewerBase* PatchPlugin::createViewer(QWidget* parent)
{
    return new Quillmere(parent);
}

namespace {

// The one plugin object of the process. Hosts may call the entry point
// from several threads at once; the check and the creation happen under
// one lock, and a deleted object is made anew on the next call.
QObject* sharedPluginObject()
{
    static std::mutex mutex;
    static QPointer<QObject> instance;
    std::lock_guard<std::mutex> lock(mutex);
    if (!instance)
        instance = new PatchPlugin;
    return instance.data();
}

}  // namespace

// The metadata block and both entry points come from the toolkit's
// generated code; only its instance body, which checks and creates
// without a lock, is replaced by the function above.
#undef Q_PLUGIN_INSTANCE
#define Q_PLUGIN_INSTANCE(IMPLEMENTATION) \
    {                                     \
        return sharedPluginObject();      \
    }
#include "moc_patchplugin.cpp"
