#include "settings/settings.h"

#include "platform/folders.h"
#include "platform/ownfile.h"
#include "settings/inifile.h"
#include "settings/keylist.h"
#include "settings/settingswatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <QThread>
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

QByteArray local(const QString& text)
{
    return text.toLocal8Bit();
}

QString reasonOf(const platform::FileOutcome& outcome)
{
    if (outcome.refusal == platform::FileRefusal::TooLarge)
        return QStringLiteral("%1 bytes, over the size cap of 1 MiB").arg(outcome.size);
    return platform::refusalText(outcome);
}

void warnCannotWrite(const QString& path, const platform::FileOutcome& outcome)
{
    qWarning("[Quillmere] cannot write config %s: %s", local(path).constData(), local(reasonOf(outcome)).constData());
}

// A place settings may live in: nothing there yet, or a file of the user's
// own (or the user's own link to one) that takes writes. Any other link, a
// loop of links or one that leads nowhere, a pipe, a folder, a file of
// another user is not used.
bool usableLocation(const QString& path)
{
    switch (platform::decideUse(platform::factsOf(path)).use) {
    case platform::FileUse::Create: return true;
    case platform::FileUse::Replace:
    case platform::FileUse::EditEnd: return fileTakesWrites(path);
    case platform::FileUse::Refuse: return false;
    }
    return false;
}

bool copyFile(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty())
        return false;
    QByteArray bytes;
    if (!platform::readOwnFile(from, kMaxFileBytes, &bytes).ok())
        return false;
    return platform::writeOwnFile(to, bytes).ok();
}

QString sameFolderForm(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

}  // namespace

Settings::Settings()
{
    locate({vantor::getDLLPath(), defaultFallbackDir()});
    watch();
    load();
}

Settings::~Settings()
{
    // Should the application outlive the settings, its watch goes first.
    delete m_watch.data();
}

SettingsWatch* Settings::watch()
{
    // The watch needs the application's event loop, and goes with it.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!m_watch && app && app->thread() == QThread::currentThread()) {
        m_watch = new SettingsWatch(QCoreApplication::instance());
        QObject::connect(m_watch, &SettingsWatch::touched, m_watch, [this] { checkFile(); });
        m_watch->watch(m_filePath);
    }
    return m_watch;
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
    s.watch();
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
    return platform::userDataFolder();
}

void Settings::locate(const Locations& where)
{
    m_filePath.clear();
    const QString& moduleDir = where.moduleDir;
    const QString& fallbackDir = where.fallbackDir;
    const QString besideLibrary =
        moduleDir.isEmpty() ? QString() : QDir(moduleDir).filePath(QLatin1String(kFileName));

    if (!moduleDir.isEmpty() && folderTakesWrites(moduleDir) && usableLocation(besideLibrary)) {
        m_filePath = besideLibrary;
        return;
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

Settings::Reading Settings::readFile() const
{
    Reading reading;
    if (m_filePath.isEmpty())
        reading.outcome.refusal = platform::FileRefusal::Missing;
    else
        reading.outcome = platform::readOwnFile(m_filePath, kMaxFileBytes, &reading.bytes);
    return reading;
}

void Settings::load()
{
    take(readFile());
}

void Settings::checkFile()
{
    const Reading now = readFile();
    if (!(now == m_seen))
        take(now);
    else if (m_watch)
        m_watch->watch(m_filePath);
}

void Settings::take(const Reading& reading)
{
    ++m_revision;
    m_seen = reading;
    m_viewMode.clear();
    m_trimContext = true;
    m_wrap = false;
    m_syntaxColours = true;
    m_followChanges = true;
    m_treeWidth = kDefaultTreeWidth;
    m_shortcuts.clear();
    // Anything but a small regular file of the user's own leaves the
    // defaults; of those only a file too large to read is reported.
    if (reading.outcome.refusal == platform::FileRefusal::TooLarge)
        qWarning("[Quillmere] config %s is %lld bytes, over the size cap of 1 MiB: not read",
                 local(m_filePath).constData(), static_cast<long long>(reading.outcome.size));
    if (reading.outcome.ok())
        readValues(reading.bytes);
    if (m_watch) {
        m_watch->watch(m_filePath);
        emit m_watch->reread();
    }
}

void Settings::readValues(const QByteArray& bytes)
{
    // The settings layer reads a file by its name, following links; it
    // parses a private copy of the bytes that were read and checked.
    QTemporaryFile copy;
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush()) {
        qWarning("[Quillmere] cannot read config %s: no temporary copy: %s", local(m_filePath).constData(),
                 local(copy.errorString()).constData());
        return;
    }
    QSettings ini(copy.fileName(), QSettings::IniFormat);

    ini.beginGroup(QLatin1String(kGeneral));
    m_viewMode = ini.value(QStringLiteral("ViewMode")).toString();
    m_trimContext = ini.value(QStringLiteral("TrimContext"), true).toBool();
    m_wrap = ini.value(QStringLiteral("Wrap"), false).toBool();
    m_syntaxColours = ini.value(QStringLiteral("SyntaxColours"), true).toBool();
    m_followChanges = ini.value(QStringLiteral("FollowChanges"), true).toBool();
    m_treeWidth = ini.value(QStringLiteral("TreeWidth"), kDefaultTreeWidth).toInt();
    ini.endGroup();

    ini.beginGroup(QLatin1String(kShortcuts));
    const QStringList keys = ini.allKeys();
    for (const QString& key : keys) {
        const QVariant value = ini.value(key);
        // The layer splits an unquoted value at commas: "Ctrl+," arrives as
        // ("Ctrl+", ""), and joining restores the comma key.
        const QString list = value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                                      : value.toString();
        bool cut = false;
        m_shortcuts.insert(key.toLower(), boundedKeyList(list, &cut));
        if (cut)
            qWarning("[Quillmere] config %s: %s binds more than %d keys; the rest are ignored",
                     local(m_filePath).constData(), local(key).constData(), kMaxKeysPerCommand);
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
    // stay as the user wrote them. What is not a file of the user's own
    // (a pipe, a device, a folder, another user's file or link) is never
    // read nor replaced.
    Reading now = readFile();
    if (!now.outcome.ok() && now.outcome.refusal != platform::FileRefusal::Missing) {
        warnCannotWrite(m_filePath, now.outcome);
        return;
    }
    const bool editedByHand = !(now == m_seen);
    const QByteArray updated = withIniValue(now.bytes, QLatin1String(kGeneral), QByteArray(key), value.toUtf8());
    const platform::FileOutcome wrote = platform::writeOwnFile(m_filePath, updated);
    if (!wrote.ok()) {
        warnCannotWrite(m_filePath, wrote);
        return;
    }
    now.outcome = {};
    now.bytes = updated;
    if (editedByHand) {
        take(now);  // the hand edits count from now on, as the watch would have found
        return;
    }
    // What the watch will see next is our own write: nothing to read again.
    m_seen = now;
    if (m_watch)
        m_watch->watch(m_filePath);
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

void Settings::setSyntaxColours(bool on)
{
    if (on == m_syntaxColours)
        return;
    m_syntaxColours = on;
    save("SyntaxColours", on ? QStringLiteral("true") : QStringLiteral("false"));
}

void Settings::setFollowChanges(bool on)
{
    if (on == m_followChanges)
        return;
    m_followChanges = on;
    save("FollowChanges", on ? QStringLiteral("true") : QStringLiteral("false"));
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
