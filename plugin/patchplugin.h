#pragma once
// The plugin object: one per process, the host's viewer factory.

#include "contract/viewerplugininterface.h"

#include <QObject>

class PatchPlugin : public QObject, public ViewerPluginInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ViewerPluginInterface_iid FILE "plugin.json")
    Q_INTERFACES(ViewerPluginInterface)
public:
    ViewerBase* createViewer(QWidget* parent) override;
};
