#include "plugin/patchplugin.h"

#include "viewer/quillmere.h"

ViewerBase* PatchPlugin::createViewer(QWidget* parent)
{
    return new Quillmere(parent);
}
