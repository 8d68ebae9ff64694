#pragma once
// The host's factory interface: one viewer per preview.

#include <QtPlugin>

class QWidget;
class ViewerBase;

#define ViewerPluginInterface_iid "vantor.plugin.interface.preview/3"

class ViewerPluginInterface {
public:
    virtual ~ViewerPluginInterface() = default;
    virtual ViewerBase* createViewer(QWidget* parent) = 0;
};

Q_DECLARE_INTERFACE(ViewerPluginInterface, ViewerPluginInterface_iid)
