/*
 * Collects the plugins from an ordered list of folders and picks the one for a file. Nothing is
 * cached: each findPlugins call lists the folders and reads the metadata again. The order settles
 * ties, since folders are taken in turn, names are sorted within a folder, and pluginForFile stops
 * at the first match.
 */
#include "pluginregistry.h"

#include "contract/viewerplugininterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QPluginLoader>
#include <QSet>

QStringList pluginFolders()
{
    // Beside the host (the build tree), then the installed plugin folder
    // relative to the host's own folder, then the user's folders.
    const QDir own(QCoreApplication::applicationDirPath());
    QStringList folders{own.absolutePath()};
    // Cleaned of ".." parts, so that the comparison with the host's own folder works on plain
    // paths.
    const QString installed = QDir::cleanPath(own.absoluteFilePath(QStringLiteral(VANTOR_PLUGIN_RELATIVE_DIR)));
    if (!folders.contains(installed))
        folders.append(installed);
    const QString extra = qEnvironmentVariable("VANTOR_PLUGIN_PATH");
    // Empty entries are dropped, and relative ones are resolved against the current directory.
    for (const QString& f : extra.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders.append(QDir(f).absolutePath());
    return folders;
}

QList<PluginInfo> findPlugins()
{
    QList<PluginInfo> found;
    QSet<QString> seen;
    for (const QString& folder : pluginFolders()) {
        const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
        for (const QFileInfo& entry : entries) {
            // The canonical path resolves links, so a library reached by two ways is listed once,
            // at its first place.
            const QString file = entry.canonicalFilePath();
            if (file.isEmpty() || seen.contains(file))
                continue;
            seen.insert(file);
            // Reads the metadata only; nothing of the library runs.
            QPluginLoader loader(file);
            const QJsonObject data = loader.metaData();
            // Skips plugins made for another interface and libraries that are no Qt plugins, which
            // carry no IID.
            if (data.value(QStringLiteral("IID")).toString() != QLatin1String(ViewerPluginInterface_iid))
                continue;
            PluginInfo info;
            info.file = file;
            info.loaderData = data;
            const QJsonObject meta = data.value(QStringLiteral("MetaData")).toObject();
            for (const QJsonValue& v : meta.value(QStringLiteral("extensions")).toArray())
                info.extensions.append(v.toString());
            info.name = meta.value(QStringLiteral("name")).toString();
            found.append(info);
        }
    }
    return found;
}

const PluginInfo* pluginForFile(const QList<PluginInfo>& plugins, const QString& path)
{
    // Only the part after the last dot: "a.tar.gz" gives "gz".
    const QString suffix = QFileInfo(path).suffix();
    for (const PluginInfo& p : plugins) {
        for (const QString& ext : p.extensions) {
            // A file without a suffix matches no plugin, even one that lists an empty extension.
            if (!suffix.isEmpty() && ext.compare(suffix, Qt::CaseInsensitive) == 0)
                return &p;
        }
    }
    return nullptr;
}
