#include "settings/settings.h"

#include "platform/folders.h"
#include "settings/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>

namespace patch {

namespace {

constexpr char kFileName[] = "quillmere.ini";
constexpr char kGeneral[] = "General";
constexpr char kShortcuts[] = "Shortcuts";
constexpr int kDefaultTreeWidth = 220;
constexpr int kMinTreeWidth = 120;
constexpr int kMaxTreeWidth = 500;

// A settings file is a few hundred bytes; one far beyond that is not ours
// to load or to rewrite.
constexpr qint64 kMaxFileBytes = 1024 * 1024;

// The settings layer's status number for an access error, used in the warning.
constexpr int kAccessError = 1;

Settings::Probe g_folderProbe = nullptr;
Settings::Probe g_fileProbe = nullptr;

bool folderTakesWrites(const QString& folder)
{
    return g_folderProbe ? g_folderProbe(folder) : platform::folderAcceptsWrites(folder);
}

bool fileTakesWrites(const QString& file)
{
    return g_fileProbe ? g_fileProbe(file) : platform::fileAcceptsWrites(file);
}

void warnCannotWrite(const QString& path, int status)
{
    qWarning("[Quillmere] cannot write config %s: %d", path.toLocal8Bit().constData(), status);
}

// Written to a temporary file that replaces `path` only when complete, so a
// full disk or a crash never leaves half a settings file.
bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

// Only a regular file is a settings file: a named pipe would block the
// GUI thread on open, a link to a device would be read without end.
bool isRegularFile(const QString& path)
{
    return platform::pathKind(path) == platform::PathKind::RegularFile;
}

bool copyFile(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty())
        return false;
    QByteArray bytes;
    if (platform::readRegularFile(from, kMaxFileBytes, &bytes) != platform::ReadResult::Read)
        return false;
    return writeAtomically(to, bytes);
}

QString sameFolderForm(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

}  // namespace

Settings::Settings()
{
    locate({vantor::getDLLPath(), defaultFallbackDir()});
    load();
}

Settings& Settings::instance()
{
    static Settings settings;
    return settings;
}

Settings& Settings::reinitializeForTesting(const Locations& where)
{
    Settings& s = instance();
    s.locate(where);
    s.load();
    return s;
}

void Settings::setWriteProbesForTesting(Probe folderProbe, Probe fileProbe)
{
    g_folderProbe = folderProbe;
    g_fileProbe = fileProbe;
}

QString Settings::defaultFallbackDir()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("Quillmere"));
}

void Settings::locate(const Locations& where)
{
    m_filePath.clear();
    const QString& moduleDir = where.moduleDir;
    const QString& fallbackDir = where.fallbackDir;
    const QString besideLibrary =
        moduleDir.isEmpty() ? QString() : QDir(moduleDir).filePath(QLatin1String(kFileName));

    if (!moduleDir.isEmpty() && folderTakesWrites(moduleDir)) {
        const platform::PathKind kind = platform::pathKind(besideLibrary);
        if (kind == platform::PathKind::Missing
            || (kind == platform::PathKind::RegularFile && fileTakesWrites(besideLibrary))) {
            m_filePath = besideLibrary;
            return;
        }
    }
    if (fallbackDir.isEmpty() || !QDir().mkpath(fallbackDir) || !folderTakesWrites(fallbackDir))
        return;
    m_filePath = QDir(fallbackDir).filePath(QLatin1String(kFileName));

    // Settings kept beside the library by an earlier install move with the
    // user, once. A failed copy leaves the defaults until the first save.
    if (!moduleDir.isEmpty() && sameFolderForm(moduleDir) != sameFolderForm(fallbackDir)
        && QFileInfo::exists(besideLibrary) && !QFileInfo::exists(m_filePath))
        copyFile(besideLibrary, m_filePath);
}

void Settings::load()
{
    ++m_revision;
    m_viewMode.clear();
    m_trimContext = true;
    m_wrap = false;
    m_treeWidth = kDefaultTreeWidth;
    m_shortcuts.clear();
    // Anything but a small regular file leaves the defaults; loading
    // reports nothing, even when the settings layer finds the file malformed.
    if (m_filePath.isEmpty() || !isRegularFile(m_filePath) || QFileInfo(m_filePath).size() > kMaxFileBytes)
        return;

    QSettings ini(m_filePath, QSettings::IniFormat);

    ini.beginGroup(QLatin1String(kGeneral));
    m_viewMode = ini.value(QStringLiteral("ViewMode")).toString();
    m_trimContext = ini.value(QStringLiteral("TrimContext"), true).toBool();
    m_wrap = ini.value(QStringLiteral("Wrap"), false).toBool();
    m_treeWidth = ini.value(QStringLiteral("TreeWidth"), kDefaultTreeWidth).toInt();
    ini.endGroup();

    ini.beginGroup(QLatin1String(kShortcuts));
    const QStringList keys = ini.allKeys();
    for (const QString& key : keys) {
        const QVariant value = ini.value(key);
        // The layer splits an unquoted value at commas: "Ctrl+," arrives as
        // ("Ctrl+", ""), and joining restores the comma key.
        m_shortcuts.insert(key.toLower(), value.typeId() == QMetaType::QStringList
                                              ? value.toStringList().join(QLatin1Char(','))
                                              : value.toString());
    }
    ini.endGroup();

    if (m_viewMode != QLatin1String("unified") && m_viewMode != QLatin1String("split"))
        m_viewMode.clear();
    m_treeWidth = std::clamp(m_treeWidth, kMinTreeWidth, kMaxTreeWidth);
}

void Settings::save(const char* key, const QString& value)
{
    if (m_filePath.isEmpty())
        return;
    // Read afresh: bindings and other edits made by hand while the host runs
    // stay as the user wrote them.
    // Whatever is not a regular file (a pipe, a device, a folder) is never
    // read nor replaced.
    QByteArray content;
    const platform::ReadResult read = platform::readRegularFile(m_filePath, kMaxFileBytes, &content);
    if (read != platform::ReadResult::Read && read != platform::ReadResult::Missing) {
        warnCannotWrite(m_filePath, kAccessError);
        return;
    }
    const QByteArray updated =
        withIniValue(content, QLatin1String(kGeneral), QByteArray(key), value.toUtf8());
    if (!writeAtomically(m_filePath, updated))
        warnCannotWrite(m_filePath, kAccessError);
}

QString Settings::shortcut(const char* name, const char* defaultKeys) const
{
    const auto it = m_shortcuts.constFind(QString::fromLatin1(name).toLower());
    return it != m_shortcuts.constEnd() ? *it : QString::fromLatin1(defaultKeys);
}

void Settings::setViewMode(const QString& mode)
{
    const QString stored = mode == QLatin1String("split") || mode == QLatin1String("unified")
        ? mode
        : QString();
    if (stored == m_viewMode)
        return;
    m_viewMode = stored;
    save("ViewMode", m_viewMode);
}

ViewMode Settings::preferredMode() const
{
    return m_viewMode == QLatin1String("split") ? ViewMode::Split : ViewMode::Unified;
}

void Settings::setPreferredMode(ViewMode mode)
{
    setViewMode(mode == ViewMode::Split ? QStringLiteral("split") : QStringLiteral("unified"));
}

void Settings::setTrimContext(bool on)
{
    if (on == m_trimContext)
        return;
    m_trimContext = on;
    save("TrimContext", on ? QStringLiteral("true") : QStringLiteral("false"));
}

void Settings::setWrap(bool on)
{
    if (on == m_wrap)
        return;
    m_wrap = on;
    save("Wrap", on ? QStringLiteral("true") : QStringLiteral("false"));
}

void Settings::setTreeWidth(int width)
{
    const int clamped = std::clamp(width, kMinTreeWidth, kMaxTreeWidth);
    if (clamped == m_treeWidth)
        return;
    m_treeWidth = clamped;
    save("TreeWidth", QString::number(clamped));
}

}  // namespace patch
