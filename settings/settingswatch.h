#pragma once
// The watch on the settings file: the file itself, the folder that holds it
// (a file replaced by a rename, or made anew, shows there), and for a link,
// the file it leads to and that file's folder.
//
// Contract: GUI thread only; the object lives as a child of the
// application. `touched` comes at most once per turn of the event loop,
// after any watched path changed; what changed is for the receiver to find
// out. `reread` is emitted by the settings after every reading of the file.

#include <QObject>
#include <QString>

class QFileSystemWatcher;

namespace patch {

class SettingsWatch : public QObject {
    Q_OBJECT
public:
    explicit SettingsWatch(QObject* parent = nullptr);

    // Watches `file` (empty: nothing) from now on, in place of what was
    // watched before. Called again after each change: a replaced file is a
    // new one to watch.
    void watch(const QString& file);

signals:
    void touched();
    void reread();

private:
    void noteChange();

    QFileSystemWatcher* m_watcher;
    QString m_file;
    bool m_pending = false;
};

}  // namespace patch
