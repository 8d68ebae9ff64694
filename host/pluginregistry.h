#pragma once
// Finding preview plugins: libraries beside the host, in the installed
// plugin folder (lib/<arch>/vantor/plugins, found from the host's own folder)
// and in the folders of VANTOR_PLUGIN_PATH, judged by their metadata before
// anything is loaded.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct PluginInfo {
    QString file;              // absolute path of the library
    QJsonObject loaderData;    // the loader's metadata: IID, className, MetaData, ...
    QStringList extensions;    // from MetaData.extensions
    QString name;              // MetaData.name
};

QStringList pluginFolders();
QList<PluginInfo> findPlugins();
// The first plugin whose extensions hold the file's extension (case-insensitive).
const PluginInfo* pluginForFile(const QList<PluginInfo>& plugins, const QString& path);
