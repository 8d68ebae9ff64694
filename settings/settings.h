#pragma once
// The process-wide settings: view choices and key bindings in "quillmere.ini",
// beside the plugin library when that folder is writable, otherwise in the
// per-user application-data folder. The file is read and written only as
// platform/ownfile.h allows (a file of the user's own, or the user's own
// link to one), and read again whenever its bytes change on disk.

#include "platform/fileuse.h"
#include "settings/viewstate.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>

namespace patch {

class SettingsWatch;

class Settings {
public:
    static Settings& instance();

    // The stored "ViewMode": "unified", "split" or empty.
    QString viewMode() const { return m_viewMode; }
    // The layout the user chose: Split only when "split" is stored.
    ViewMode preferredMode() const;
    bool trimContext() const { return m_trimContext; }
    bool wrap() const { return m_wrap; }
    // "SyntaxColours": rows in their syntax colours (true unless stored false).
    bool syntaxColours() const { return m_syntaxColours; }
    // "FollowChanges": the viewer reloads the patch when it changes on disk.
    bool followChanges() const { return m_followChanges; }
    int treeWidth() const { return m_treeWidth; }
    // The stored key list of a command (even when empty), else `defaultKeys`.
    QString shortcut(const char* name, const char* defaultKeys) const;

    void setViewMode(const QString& mode);
    void setPreferredMode(ViewMode mode);
    void setTrimContext(bool on);
    void setWrap(bool on);
    void setSyntaxColours(bool on);
    void setFollowChanges(bool on);
    void setTreeWidth(int width);

    QString filePath() const { return m_filePath; }
    // Counts the readings of the file: what is derived from the values (the
    // parsed key lists) is made again when it changes.
    int revision() const { return m_revision; }
    // The watch on the file, whose `reread` follows every reading; null
    // while no application object exists or when asked off its thread
    // (nothing is watched then).
    SettingsWatch* watch();

    // Where to look, for tests: the library folder and the fallback folder
    // replace the real ones, then the file is located and loaded again.
    struct Locations {
        QString moduleDir;
        QString fallbackDir;
    };
    static Settings& reinitializeForTesting(const Locations& where);
    // Test probes in place of the operating system's permission tests; null
    // restores the real ones.
    using Probe = bool (*)(const QString& path);
    static void setWriteProbesForTesting(Probe folderProbe, Probe fileProbe);
    // The per-user folder used when the library's folder takes no writes.
    static QString defaultFallbackDir();

private:
    Settings();
    ~Settings();
    // What a reading found: how it ended and the bytes it read.
    struct Reading {
        platform::FileOutcome outcome;
        QByteArray bytes;
        bool operator==(const Reading& o) const
        {
            return outcome.refusal == o.outcome.refusal && outcome.size == o.outcome.size && bytes == o.bytes;
        }
    };
    void locate(const Locations& where);
    Reading readFile() const;
    void load();
    // Takes the values from what was read, counts a reading and tells the
    // watchers.
    void take(const Reading& reading);
    void readValues(const QByteArray& bytes);
    // After the watch saw a change: read again when the bytes differ.
    void checkFile();
    // Writes one key of the General group; every other byte of the file stays.
    void save(const char* key, const QString& value);

    QString m_filePath;
    QString m_viewMode;
    bool m_trimContext = true;
    bool m_wrap = false;
    bool m_syntaxColours = true;
    bool m_followChanges = true;
    int m_treeWidth = 220;
    int m_revision = 0;
    QHash<QString, QString> m_shortcuts;  // lower-cased command name -> key list
    Reading m_seen;  // the last reading, or what the last save wrote
    QPointer<SettingsWatch> m_watch;
};

}  // namespace patch
