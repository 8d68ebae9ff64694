#pragma once
// The process-wide settings: view choices and key bindings in "quillmere.ini",
// beside the plugin library when that folder is writable, otherwise in the
// per-user application-data folder.

#include "settings/viewstate.h"

#include <QHash>
#include <QString>

namespace patch {

class Settings {
public:
    static Settings& instance();

    // The stored "ViewMode": "unified", "split" or empty.
    QString viewMode() const { return m_viewMode; }
    // The layout the user chose: Split only when "split" is stored.
    ViewMode preferredMode() const;
    bool trimContext() const { return m_trimContext; }
    bool wrap() const { return m_wrap; }
    int treeWidth() const { return m_treeWidth; }
    // The stored key list of a command (even when empty), else `defaultKeys`.
    QString shortcut(const char* name, const char* defaultKeys) const;

    void setViewMode(const QString& mode);
    void setPreferredMode(ViewMode mode);
    void setTrimContext(bool on);
    void setWrap(bool on);
    void setTreeWidth(int width);

    QString filePath() const { return m_filePath; }
    // Counts the readings of the file: what is derived from the values (the
    // parsed key lists) is made again when it changes.
    int revision() const { return m_revision; }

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
    void locate(const Locations& where);
    void load();
    // Writes one key of the General group; every other byte of the file stays.
    void save(const char* key, const QString& value);

    QString m_filePath;
    QString m_viewMode;
    bool m_trimContext = true;
    bool m_wrap = false;
    int m_treeWidth = 220;
    int m_revision = 0;
    QHash<QString, QString> m_shortcuts;  // lower-cased command name -> key list
};

}  // namespace patch
