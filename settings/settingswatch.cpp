#include "settings/settingswatch.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStringList>

namespace patch {

namespace {

// The paths a change of `file` shows at.
QStringList pathsToWatch(const QString& file)
{
    QStringList paths;
    if (file.isEmpty())
        return paths;
    const QFileInfo info(file);
    paths << file << info.absolutePath();
    if (info.isSymLink()) {
        const QString end = info.canonicalFilePath();  // empty for a link that leads nowhere
        if (!end.isEmpty())
            paths << end << QFileInfo(end).absolutePath();
    }
    paths.removeDuplicates();
    return paths;
}

}  // namespace

SettingsWatch::SettingsWatch(QObject* parent) : QObject(parent), m_watcher(new QFileSystemWatcher(this))
{
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &SettingsWatch::noteChange);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &SettingsWatch::noteChange);
}

void SettingsWatch::watch(const QString& file)
{
    m_file = file;
    // Files are watched afresh each time: one replaced by a rename may
    // still be watched as the old one. Folders stay as they are.
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    const QStringList wanted = pathsToWatch(file);
    QStringList gone;
    for (const QString& folder : m_watcher->directories())
        if (!wanted.contains(folder))
            gone << folder;
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    // A missing path is seen through its folder.
    QStringList added;
    const QStringList folders = m_watcher->directories();
    for (const QString& path : wanted)
        if (!folders.contains(path) && QFileInfo::exists(path))
            added << path;
    if (!added.isEmpty())
        m_watcher->addPaths(added);
}

void SettingsWatch::noteChange()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pending = false;
            watch(m_file);
            emit touched();
        },
        Qt::QueuedConnection);
}

}  // namespace patch
