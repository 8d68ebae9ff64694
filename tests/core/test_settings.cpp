// The settings file: where it lives, what it reads, and that saving changes
// only the value that changed. Every case runs in its own temporary library
// and per-user folder; permission refusals come from injected probes because
// the tests may run as root, where a read-only file still takes writes.

#include "platform/folders.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using patch::Settings;
using patch::ViewMode;

namespace {

// Paths the injected probes refuse; everything else gets the real answer.
QSet<QString> g_refused;

// Both the stored and the queried path go through QDir::cleanPath, so "lib/" and "lib" count as
// the same entry. A refused path is answered without asking the real probe.
bool folderProbe(const QString& path)
{
    return !g_refused.contains(QDir::cleanPath(path)) && patch::platform::folderAcceptsWrites(path);
}

// Shares g_refused with the folder probe, and the match is on the exact path: refusing a folder
// does not refuse a file inside it. The tests rely on this to refuse one or the other.
bool fileProbe(const QString& path)
{
    return !g_refused.contains(QDir::cleanPath(path)) && patch::platform::fileAcceptsWrites(path);
}

// QVERIFY2 and QCOMPARE return from this helper alone, so after a failure the calling test is
// marked failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty, just like an empty file. Tests that care about
// absence ask QFileInfo::exists instead.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QDateTime modified(const QString& path)
{
    return QFileInfo(path).lastModified();  // a fresh object: no cached status
}

// Names the setter a data row exercises, so that one test body can serve rows for different
// settings.
enum class Change { ViewMode, TrimContext, Wrap, TreeWidth };

// Only ViewMode reads `text`; the others read `number`, with nonzero meaning true. Rows fill the
// unused one with a placeholder. The change goes to the current singleton, so call reload() first.
void apply(Change change, const QString& text, int number)
{
    Settings& s = Settings::instance();
    switch (change) {
    case Change::ViewMode: s.setViewMode(text); break;
    case Change::TrimContext: s.setTrimContext(number != 0); break;
    case Change::Wrap: s.setWrap(number != 0); break;
    case Change::TreeWidth: s.setTreeWidth(number); break;
    }
}

}  // namespace

// The specialization has to sit at global scope, which is why the unnamed namespace closes here
// and opens again below. addColumn<Change> and QFETCH need it.
Q_DECLARE_METATYPE(Change)

namespace {

enum class Hostile { Fifo, DevZeroLink, Folder, Oversized };

// Puts something that is not a settings file at `path`.
bool makeHostile(Hostile kind, const QString& path)
{
    switch (kind) {
    // Opening a pipe for reading blocks until a writer appears, so code that simply opened this
    // path would hang the test.
    case Hostile::Fifo: return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    // The link leads to a device whose data never ends, so a read to the end of the file would not
    // finish.
    case Hostile::DevZeroLink: return QFile::link(QStringLiteral("/dev/zero"), path);
    case Hostile::Folder: return QDir().mkpath(path);
    case Hostile::Oversized: {
        QFile f(path);
        // The file starts as valid settings and is then stretched to 2,097,152 bytes. Because it
        // begins with Wrap=true, a loader that read it would report wrap as true, which the test
        // can tell from the default.
        return f.open(QIODevice::WriteOnly) && f.write("[%General]\nWrap=true\n") > 0 && f.resize(2 * 1024 * 1024);
    }
    }
    return false;
}

// What is at the path, to show it was left as it was.
QString describe(const QString& path)
{
    // QFileInfo asks for the status and does not open the path, so this works on a pipe or a
    // device too. The oversized file, for example, gives an empty link target, then 0, 1 and
    // 2097152.
    const QFileInfo info(path);
    return QStringLiteral("%1 %2 %3 %4").arg(info.symLinkTarget()).arg(info.isDir()).arg(info.isFile()).arg(info.size());
}

}  // namespace

Q_DECLARE_METATYPE(Hostile)

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void readsGeneral_data();
    void readsGeneral();
    void readsShortcuts_data();
    void readsShortcuts();
    void settersNormalize();
    void preferredModeIsTheStoredName_data();
    void preferredModeIsTheStoredName();
    void saveChangesOnlyThatValue_data();
    void saveChangesOnlyThatValue();
    void saveKeepsHandEditsMadeWhileRunning();
    void unchangedValueWritesNothing_data();
    void unchangedValueWritesNothing();
    void createdBesideLibraryAtFirstChange();
    void unwritableFolderMigratesOnce();
    void readOnlyFileUsesUserFolder();
    void noWritableLocationKeepsValuesInMemory();
    void failedWriteWarnsAndRetries();
    void unparsableFileLoadsQuietly();
    void handEditedFileKeepsEveryByte_data();
    void handEditedFileKeepsEveryByte();
    void hostileFileBesideLibrary_data();
    void hostileFileBesideLibrary();
    void hostileFileInUserFolder_data();
    void hostileFileInUserFolder();
    void realWriteProbesCreateNothing();
    void libraryFolderAndFallback();

private:
    // Rebuilds the singleton from what is on disk, standing in for a restart of the host. Take the
    // returned reference anew after each call, as the tests here do.
    Settings& reload() { return Settings::reinitializeForTesting({m_module, m_fallback}); }
    QString moduleFile() const { return QDir(m_module).filePath(QStringLiteral("quillmere.ini")); }
    QString userFile() const { return QDir(m_fallback).filePath(QStringLiteral("quillmere.ini")); }

    // Replacing the pointer in init() destroys the previous QTemporaryDir, which deletes that
    // case's folder with all its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_module;
    QString m_fallback;
};

void TestSettings::initTestCase()
{
    // Sends QStandardPaths to its test locations, so defaultFallbackDir() does not resolve to the
    // real user's data folder.
    QStandardPaths::setTestModeEnabled(true);
    // Installed once for the whole run; a case changes the answers by adding paths to g_refused.
    Settings::setWriteProbesForTesting(folderProbe, fileProbe);
}

void TestSettings::cleanupTestCase()
{
    Settings::setWriteProbesForTesting(nullptr, nullptr);
}

// Qt Test runs this before each test function and again before each data row, so rows cannot see
// one another's files.
void TestSettings::init()
{
    // The set is global and would otherwise carry one case's refusals into the next.
    g_refused.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_module = m_dir->filePath(QStringLiteral("lib"));
    // Left uncreated, unlike the library folder, so a case that falls back to it also shows that
    // Settings makes the missing folders itself.
    m_fallback = m_dir->filePath(QStringLiteral("user/data/Quillmere"));
    QVERIFY(QDir().mkpath(m_module));
}

void TestSettings::readsGeneral_data()
{
    // An empty array means that no file is written at all, not that an empty one is.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("viewMode");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("treeWidth");

    // This row fixes the defaults the later rows lean on: no stored mode, trimming on, wrap off,
    // width 220.
    QTest::newRow("no file") << QByteArray() << QString() << true << false << 220;
    // QSettings keeps the name General for keys without a group, so a real group of that name is
    // spelled [%General] in the file.
    QTest::newRow("all set") << QByteArray("[%General]\nViewMode=split\nTrimContext=false\nWrap=true\n"
                                           "TreeWidth=300\n")
                             << "split" << false << true << 300;
    QTest::newRow("unified") << QByteArray("[%General]\nViewMode=unified\n") << "unified" << true
                             << false << 220;
    // Mode names are matched by exact case, unlike the words for booleans further down.
    QTest::newRow("ViewMode Split reads empty") << QByteArray("[%General]\nViewMode=Split\n")
                                                << QString() << true << false << 220;
    QTest::newRow("unknown mode") << QByteArray("[%General]\nViewMode=tabs\n") << QString() << true
                                  << false << 220;
    QTest::newRow("width 50 clamps up") << QByteArray("[%General]\nTreeWidth=50\n") << QString()
                                        << true << false << 120;
    QTest::newRow("width 900 clamps down") << QByteArray("[%General]\nTreeWidth=900\n") << QString()
                                           << true << false << 500;
    // The result is the lower bound 120 and not the default 220: the text counts as 0, which is
    // then clamped up. The default applies only when the key is absent.
    QTest::newRow("width not a number") << QByteArray("[%General]\nTreeWidth=wide\n") << QString()
                                        << true << false << 120;
    QTest::newRow("bools: 0 and FALSE") << QByteArray("[%General]\nTrimContext=0\nWrap=FALSE\n")
                                        << QString() << false << false << 220;
    QTest::newRow("bools: empty is false, other text true")
        << QByteArray("[%General]\nTrimContext=\nWrap=yes\n") << QString() << false << true << 220;
    // QSettings takes keys under a plain [General] as having no group, so they do not answer to
    // General/Wrap and the defaults stand.
    QTest::newRow("plain [General] is not the group")
        << QByteArray("[General]\nWrap=true\nTreeWidth=400\n") << QString() << true << false << 220;
}

void TestSettings::readsGeneral()
{
    QFETCH(QByteArray, file);
    if (!file.isEmpty())
        writeFile(moduleFile(), file);
    const Settings& s = reload();
    // The path is already settled beside the library even in the rows where no file exists yet.
    QCOMPARE(s.filePath(), moduleFile());
    QTEST(s.viewMode(), "viewMode");
    QTEST(s.trimContext(), "trim");
    QTEST(s.wrap(), "wrap");
    QTEST(s.treeWidth(), "treeWidth");
}

void TestSettings::readsShortcuts_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    const QByteArray head = "[Shortcuts]\n";
    QTest::newRow("name matched without case") << head + "nextfile=F5\n" << "NextFile" << "F5";
    QTest::newRow("missing gives default") << head + "PrevFile=F6\n" << "NextFile" << "default";
    // An empty value is a stored value, so it must not turn into the default as a missing key
    // does.
    QTest::newRow("empty value kept") << head + "NextFile=\n" << "NextFile" << "";
    // QSettings splits an unquoted value at commas, so this one arrives as a list of "Ctrl+" and
    // an empty string. The binding has to come back as the text that was written.
    QTest::newRow("comma key") << head + "PrevFile=Ctrl+,\n" << "PrevFile" << "Ctrl+,";
    QTest::newRow("comma key among others") << head + "PrevFile=Ctrl+,|F3\n" << "PrevFile"
                                            << "Ctrl+,|F3";
    QTest::newRow("several keys") << head + "NextRow=Space|Return|Enter\n" << "NextRow"
                                  << "Space|Return|Enter";
    // Without the quotes, the semicolon would start a comment and cut the binding off after
    // "Ctrl+".
    QTest::newRow("quoted semicolon") << head + "Find=\"Ctrl+;|F3\"\n" << "Find" << "Ctrl+;|F3";
    // Key names ignore case but the group name does not.
    QTest::newRow("lower-case group is another group") << QByteArray("[shortcuts]\nNextFile=F5\n")
                                                       << "NextFile" << "default";
}

void TestSettings::readsShortcuts()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    writeFile(moduleFile(), file);
    const Settings& s = reload();
    // The word "default" is bound in no row, so seeing it proves that the fallback was used.
    QTEST(s.shortcut(name.toLatin1().constData(), "default"), "expected");
}

void TestSettings::settersNormalize()
{
    Settings& s = reload();
    s.setViewMode(QStringLiteral("split"));
    QCOMPARE(s.viewMode(), QStringLiteral("split"));
    // A name that does not match exactly clears the mode instead of leaving "split" in place.
    s.setViewMode(QStringLiteral("Unified"));
    QCOMPARE(s.viewMode(), QString());
    s.setTreeWidth(119);
    QCOMPARE(s.treeWidth(), 120);
    s.setTreeWidth(501);
    QCOMPARE(s.treeWidth(), 500);

    // What was stored reads back the same after a reload.
    s.setViewMode(QStringLiteral("unified"));
    s.setTrimContext(false);
    s.setWrap(true);
    // Everything is read back from the file here, including the width of 500 that was clamped from
    // 501 before it was stored.
    const Settings& again = reload();
    QCOMPARE(again.viewMode(), QStringLiteral("unified"));
    QCOMPARE(again.trimContext(), false);
    QCOMPARE(again.wrap(), true);
    QCOMPARE(again.treeWidth(), 500);
}

void TestSettings::preferredModeIsTheStoredName_data()
{
    QTest::addColumn<QByteArray>("file");
    // Kept as int because ViewMode is not declared as a metatype here; both sides are cast for the
    // comparison.
    QTest::addColumn<int>("mode");
    QTest::newRow("split") << QByteArray("[%General]\nViewMode=split\n") << int(ViewMode::Split);
    QTest::newRow("unified") << QByteArray("[%General]\nViewMode=unified\n") << int(ViewMode::Unified);
    QTest::newRow("none stored") << QByteArray() << int(ViewMode::Unified);
    QTest::newRow("unknown name") << QByteArray("[%General]\nViewMode=tabs\n") << int(ViewMode::Unified);
}

void TestSettings::preferredModeIsTheStoredName()
{
    QFETCH(QByteArray, file);
    QFETCH(int, mode);
    if (!file.isEmpty())
        writeFile(moduleFile(), file);
    Settings& s = reload();
    // With no name or an unknown one, viewMode() is empty while preferredMode() still has to give
    // a usable mode, which is Unified.
    QCOMPARE(int(s.preferredMode()), mode);
    // Choosing a mode stores its name, and the name reads back as the mode.
    s.setPreferredMode(ViewMode::Split);
    QCOMPARE(s.viewMode(), QStringLiteral("split"));
    QCOMPARE(int(reload().preferredMode()), int(ViewMode::Split));
    // Each step goes through a fresh reload, so the answers come from the file and not from values
    // left in memory.
    reload().setPreferredMode(ViewMode::Unified);
    QCOMPARE(reload().viewMode(), QStringLiteral("unified"));
    QCOMPARE(int(reload().preferredMode()), int(ViewMode::Unified));
}

void TestSettings::saveChangesOnlyThatValue_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Bindings the settings layer would mangle if it rewrote them: a comma
    // reads as a list, ";" starts a comment, a lone quote swallows lines.
    const QByteArray tail = "\n; my bindings\n[Shortcuts]\nnextfile=F5\nPrevFile=Ctrl+,\n"
                            "Find=Ctrl+;|F3\nCopyPath = Ctrl+Shift+C\n\n[Unknown]\nkeep=me\n";
    QTest::newRow("wrap replaced")
        << Change::Wrap << QString() << 1 << "[%General]\nViewMode=split\nWrap=false\n" + tail
        << "[%General]\nViewMode=split\nWrap=true\n" + tail;
    // `tail` begins with a line break, which forms the blank line after the group. The new key
    // must land before that blank line, directly after ViewMode.
    QTest::newRow("width added to the group")
        << Change::TreeWidth << QString() << 333 << "[%General]\nViewMode=split\n" + tail
        << "[%General]\nViewMode=split\nTreeWidth=333\n" + tail;
    // Clearing a value keeps its line and writes nothing after the equals sign; the key is not
    // removed.
    QTest::newRow("mode cleared") << Change::ViewMode << QString() << 0
                                  << "[%General]\nViewMode=split\n" + tail
                                  << "[%General]\nViewMode=\n" + tail;
    // mid(1) drops the leading line break, so the file starts with the comment and has no
    // [%General]. The group is then added at the end, one blank line after the last key.
    QTest::newRow("group appended") << Change::TrimContext << QString() << 0 << tail.mid(1)
                                    << tail.mid(1) + "\n[%General]\nTrimContext=false\n";
}

void TestSettings::saveChangesOnlyThatValue()
{
    QFETCH(Change, change);
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    writeFile(moduleFile(), before);
    reload();
    apply(change, text, number);
    // Compares the whole file, so a change in key case, in the spaces around "CopyPath = " or in
    // the blank lines would fail.
    QCOMPARE(readFile(moduleFile()), after);

    // The bindings still read as written.
    const Settings& s = reload();
    // Find is not asked for, since its unquoted semicolon is taken as the start of a comment when
    // the value is read.
    QCOMPARE(s.shortcut("NextFile", ""), QStringLiteral("F5"));
    QCOMPARE(s.shortcut("PrevFile", ""), QStringLiteral("Ctrl+,"));
    QCOMPARE(s.shortcut("CopyPath", ""), QStringLiteral("Ctrl+Shift+C"));
}

void TestSettings::saveKeepsHandEditsMadeWhileRunning()
{
    writeFile(moduleFile(), "[%General]\nWrap=false\n");
    Settings& s = reload();
    // The user binds a key while the host runs; the next save keeps it.
    const QByteArray edited = "[%General]\nWrap=false\n\n[Shortcuts]\nToggleMode=Ctrl+M\n";
    writeFile(moduleFile(), edited);
    // The save has to start from the file as it is now. Writing back what was read at load would
    // drop the ToggleMode line.
    s.setWrap(true);
    QCOMPARE(readFile(moduleFile()), QByteArray("[%General]\nWrap=true\n\n[Shortcuts]\nToggleMode=Ctrl+M\n"));
}

void TestSettings::unchangedValueWritesNothing_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");

    QTest::newRow("same mode") << Change::ViewMode << "split" << 0;
    QTest::newRow("same trimming") << Change::TrimContext << QString() << 0;
    QTest::newRow("same wrap") << Change::Wrap << QString() << 1;
    // The file says 50, which reads as 120, and 119 is clamped to 120 before the comparison.
    // Nothing differs, so the out-of-range 50 stays in the file.
    QTest::newRow("width 119 when 120 stored") << Change::TreeWidth << QString() << 119;
    QTest::newRow("same width") << Change::TreeWidth << QString() << 120;
}

void TestSettings::unchangedValueWritesNothing()
{
    QFETCH(Change, change);
    QFETCH(QString, text);
    QFETCH(int, number);

    const QByteArray content = "[%General]\nViewMode=split\nTrimContext=false\nWrap=true\nTreeWidth=50\n";
    writeFile(moduleFile(), content);
    {
        // ReadWrite opens the file without emptying it, as WriteOnly would. The block closes the
        // file before its time is read.
        QFile f(moduleFile());
        QVERIFY(f.open(QIODevice::ReadWrite));
        // A date far in the past makes a rewrite visible even where file times are coarse, since a
        // new write would carry today's time.
        QVERIFY(f.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC),
                              QFileDevice::FileModificationTime));
    }
    const QDateTime before = modified(moduleFile());
    reload();
    apply(change, text, number);
    QCOMPARE(modified(moduleFile()), before);
    QCOMPARE(readFile(moduleFile()), content);

    // Without a file, setting a default creates none.
    QVERIFY(QFile::remove(moduleFile()));
    reload();
    Settings::instance().setTrimContext(true);
    // "Split" with a capital normalizes to no mode, which already is the value, so this counts as
    // no change.
    Settings::instance().setViewMode(QStringLiteral("Split"));
    QVERIFY(!QFileInfo::exists(moduleFile()));
}

void TestSettings::createdBesideLibraryAtFirstChange()
{
    Settings& s = reload();
    QCOMPARE(s.filePath(), moduleFile());
    QVERIFY(!QFileInfo::exists(moduleFile()));
    s.setViewMode(QStringLiteral("unified"));
    // A new file starts directly with the group header, without the blank line used when a group
    // is appended to existing text.
    QCOMPARE(readFile(moduleFile()), QByteArray("[%General]\nViewMode=unified\n"));
    QVERIFY(!QFileInfo::exists(userFile()));
    // A plain QSettings reads the file as a second opinion: General/ViewMode must resolve to the
    // hand-written [%General] header.
    QSettings ini(moduleFile(), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("General/ViewMode")).toString(), QStringLiteral("unified"));
}

void TestSettings::unwritableFolderMigratesOnce()
{
    const QByteArray original = "[%General]\nTreeWidth=321\n\n[Shortcuts]\nPrevFile=Ctrl+,\n";
    writeFile(moduleFile(), original);
    // Only the folder is refused; the file in it would still take writes. That alone must move the
    // settings to the per-user folder.
    g_refused.insert(QDir::cleanPath(m_module));

    Settings& s = reload();
    QCOMPARE(s.filePath(), userFile());
    // The copy is made during loading, before any setter runs, and it is byte for byte, so
    // "Ctrl+," survives unquoted.
    QCOMPARE(readFile(userFile()), original);
    QCOMPARE(s.treeWidth(), 321);

    s.setWrap(true);
    QCOMPARE(readFile(moduleFile()), original);
    QCOMPARE(readFile(userFile()),
             QByteArray("[%General]\nTreeWidth=321\nWrap=true\n\n[Shortcuts]\nPrevFile=Ctrl+,\n"));

    // Once the user's copy exists it is never overwritten from the library's.
    writeFile(moduleFile(), "[%General]\nTreeWidth=200\n");
    const Settings& again = reload();
    // The library folder is still refused and its file now says 200, so 321 can only come from the
    // user's copy.
    QCOMPARE(again.treeWidth(), 321);
    QCOMPARE(again.wrap(), true);
}

void TestSettings::readOnlyFileUsesUserFolder()
{
    const QByteArray original = "[%General]\nViewMode=split\n";
    writeFile(moduleFile(), original);
    // The reverse of the refused folder: the folder takes writes and only the file does not.
    // Either refusal is enough.
    g_refused.insert(QDir::cleanPath(moduleFile()));

    Settings& s = reload();
    QCOMPARE(s.filePath(), userFile());
    QCOMPARE(s.viewMode(), QStringLiteral("split"));
    s.setViewMode(QStringLiteral("unified"));
    QCOMPARE(readFile(moduleFile()), original);
    QCOMPARE(readFile(userFile()), QByteArray("[%General]\nViewMode=unified\n"));
}

void TestSettings::noWritableLocationKeepsValuesInMemory()
{
    g_refused.insert(QDir::cleanPath(m_module));
    g_refused.insert(QDir::cleanPath(m_fallback));
    Settings& s = reload();
    // An empty path is how Settings reports that it has nowhere to save.
    QCOMPARE(s.filePath(), QString());
    s.setWrap(true);
    s.setTreeWidth(250);
    QCOMPARE(s.wrap(), true);
    QCOMPARE(s.treeWidth(), 250);
    QVERIFY(!QFileInfo::exists(moduleFile()));
    QVERIFY(!QFileInfo::exists(userFile()));

    // No per-user location at all.
    const Settings& none = Settings::reinitializeForTesting({m_module, QString()});
    QCOMPARE(none.filePath(), QString());
    // Wrap was set to true above but was never stored, so rebuilding the object brings the default
    // back.
    QCOMPARE(none.wrap(), false);
}

void TestSettings::failedWriteWarnsAndRetries()
{
    Settings& s = reload();
    QCOMPARE(s.filePath(), moduleFile());
    // The folder disappears under us: the save cannot even start its
    // temporary file.
    QVERIFY(QDir(m_module).removeRecursively());
    const QString warning = QStringLiteral("[Quillmere] cannot write config %1: 1").arg(moduleFile());
    // The expected message must be registered before the save. Qt Test also fails the case if the
    // message never comes, so this checks that the warning is given.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    s.setWrap(true);
    // A failed save does not roll the value back.
    QCOMPARE(s.wrap(), true);

    // The next change tries again and succeeds.
    QVERIFY(QDir().mkpath(m_module));
    // Set only now, after the one expected warning; from here to the end of this case another
    // would be a failure.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("cannot write config")));
    s.setTreeWidth(300);
    // The retry writes the value being set and no other, so Wrap=true from the failed save is not
    // in the file.
    QCOMPARE(readFile(moduleFile()), QByteArray("[%General]\nTreeWidth=300\n"));
}

void TestSettings::unparsableFileLoadsQuietly()
{
    // Loading reports nothing; only a save that fails warns.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("cannot write config")));
    // The second header lacks its closing bracket. The group before it must still load, and the
    // faulty lines must come through a save unchanged.
    writeFile(moduleFile(), "[%General]\nWrap=true\n\n[Broken\nx=1\n");
    Settings& s = reload();
    QCOMPARE(s.wrap(), true);

    s.setTreeWidth(300);
    QCOMPARE(readFile(moduleFile()),
             QByteArray("[%General]\nWrap=true\nTreeWidth=300\n\n[Broken\nx=1\n"));
}

void TestSettings::handEditedFileKeepsEveryByte_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Only the word between the equals sign and the space is replaced; the comment and its spacing
    // stay.
    QTest::newRow("comment after the value")
        << Change::ViewMode << "unified" << 0 << QByteArray("[%General]\nViewMode=split ; I like split\n")
        << QByteArray("[%General]\nViewMode=unified ; I like split\n");
    // The three mark bytes stand before the header. If they hid it, the save would add a second
    // [%General] at the end instead of replacing Wrap in place.
    QTest::newRow("byte-order mark")
        << Change::Wrap << QString() << 1 << QByteArray("\xEF\xBB\xBF[%General]\nViewMode=split\nWrap=false\n")
        << QByteArray("\xEF\xBB\xBF[%General]\nViewMode=split\nWrap=true\n");
    QTest::newRow("byte-order mark, key added")
        << Change::TreeWidth << QString() << 300 << QByteArray("\xEF\xBB\xBF[%General]\nViewMode=split\n")
        << QByteArray("\xEF\xBB\xBF[%General]\nViewMode=split\nTreeWidth=300\n");
    // A lone carriage return has to count as a line end; otherwise the whole file would look like
    // a single line and Wrap would not be found.
    QTest::newRow("CR-only line ends")
        << Change::Wrap << QString() << 1 << QByteArray("[%General]\rViewMode=split\rWrap=false\r")
        << QByteArray("[%General]\rViewMode=split\rWrap=true\r");
}

void TestSettings::handEditedFileKeepsEveryByte()
{
    QFETCH(Change, change);
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    QTest::failOnWarning(QRegularExpression(QStringLiteral("cannot write config")));
    writeFile(moduleFile(), before);
    // Each row stores split, so this one check shows that the mark, the comment and the odd line
    // ends do not disturb reading.
    QCOMPARE(reload().viewMode(), QStringLiteral("split"));
    apply(change, text, number);
    QCOMPARE(readFile(moduleFile()), after);

    const Settings& again = reload();
    switch (change) {
    case Change::ViewMode: QCOMPARE(again.viewMode(), text); break;
    case Change::Wrap: QCOMPARE(again.wrap(), number != 0); break;
    case Change::TreeWidth: QCOMPARE(again.treeWidth(), number); break;
    case Change::TrimContext: QCOMPARE(again.trimContext(), number != 0); break;
    }
}

void TestSettings::hostileFileBesideLibrary_data()
{
    QTest::addColumn<Hostile>("kind");
    QTest::newRow("named pipe") << Hostile::Fifo;
    QTest::newRow("link to /dev/zero") << Hostile::DevZeroLink;
    QTest::newRow("folder") << Hostile::Folder;
}

void TestSettings::hostileFileBesideLibrary()
{
    // Not a file settings can live in: like a read-only one, it sends the
    // settings to the per-user folder, unread and untouched.
    QFETCH(Hostile, kind);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("cannot write config")));
    QVERIFY(makeHostile(kind, moduleFile()));
    // Taken before Settings is rebuilt, so it also catches a change made while loading.
    const QString was = describe(moduleFile());
    Settings& s = reload();
    QCOMPARE(s.filePath(), userFile());
    QCOMPARE(s.wrap(), false);
    QCOMPARE(s.treeWidth(), 220);
    s.setWrap(true);
    // The new file holds just this value: nothing was copied over from the path beside the
    // library.
    QCOMPARE(readFile(userFile()), QByteArray("[%General]\nWrap=true\n"));
    QCOMPARE(describe(moduleFile()), was);
    QCOMPARE(reload().wrap(), true);
}

void TestSettings::hostileFileInUserFolder_data()
{
    QTest::addColumn<Hostile>("kind");
    QTest::newRow("named pipe") << Hostile::Fifo;
    QTest::newRow("link to /dev/zero") << Hostile::DevZeroLink;
    QTest::newRow("folder") << Hostile::Folder;
    QTest::newRow("2 MB file") << Hostile::Oversized;
}

void TestSettings::hostileFileInUserFolder()
{
    // The last place to go: defaults at once, and every save is refused with
    // the one warning, without reading the device or waiting on the pipe.
    QFETCH(Hostile, kind);
    // Rules out the library folder, so the object placed at the per-user path is the one Settings
    // has to deal with.
    g_refused.insert(QDir::cleanPath(m_module));
    // init() does not create this folder, and the object cannot be placed without it.
    QVERIFY(QDir().mkpath(m_fallback));
    QVERIFY(makeHostile(kind, userFile()));
    const QString was = describe(userFile());
    Settings& s = reload();
    QCOMPARE(s.filePath(), userFile());
    // For the 2 MB file this is the telling check: its first lines say Wrap=true, so false means
    // the content was not taken.
    QCOMPARE(s.wrap(), false);
    QCOMPARE(s.viewMode(), QString());

    const QString warning = QStringLiteral("[Quillmere] cannot write config %1: 1").arg(userFile());
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    s.setWrap(true);
    QCOMPARE(s.wrap(), true);
    // An expected message is used up by one match, so the second save needs its own entry.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    s.setTreeWidth(300);
    QCOMPARE(s.treeWidth(), 300);
    QCOMPARE(describe(userFile()), was);
}

void TestSettings::realWriteProbesCreateNothing()
{
    using patch::platform::fileAcceptsWrites;
    using patch::platform::folderAcceptsWrites;

    const QString file = QDir(m_module).filePath(QStringLiteral("f.ini"));
    const QString missing = QDir(m_module).filePath(QStringLiteral("missing"));
    writeFile(file, "[%General]\nWrap=true\n");

    // These calls go to the real functions and not to the refusing probes, so g_refused plays no
    // part.
    QVERIFY(folderAcceptsWrites(m_module));
    QVERIFY(!folderAcceptsWrites(QString()));
    QVERIFY(!folderAcceptsWrites(missing));
    // Each probe must also turn down the wrong kind of object: a file given as a folder here, and
    // a folder given as a file below.
    QVERIFY(!folderAcceptsWrites(file));
    QVERIFY(!QFileInfo::exists(missing));

    QVERIFY(fileAcceptsWrites(file));
    // Probing must not empty the file it tests.
    QCOMPARE(readFile(file), QByteArray("[%General]\nWrap=true\n"));
    QVERIFY(!fileAcceptsWrites(QString()));
    QVERIFY(!fileAcceptsWrites(missing));
    QVERIFY(!fileAcceptsWrites(m_module));
    QVERIFY(!QFileInfo::exists(missing));
}

void TestSettings::libraryFolderAndFallback()
{
    // Inside a test executable the code lives in the executable itself.
    QCOMPARE(vantor::getDLLPath(), QCoreApplication::applicationDirPath());
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(!base.isEmpty());
    // Both sides ask QStandardPaths with test mode on, so the comparison holds on any machine
    // without naming a fixed path.
    QCOMPARE(Settings::defaultFallbackDir(), QDir(base).filePath(QStringLiteral("Quillmere")));
}

// Runs with a QCoreApplication and needs no display. The .moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
