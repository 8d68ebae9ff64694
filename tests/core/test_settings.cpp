// The settings file: where it lives, what it reads, and that saving changes
// only the value that changed. Every case runs in its own temporary library
// and per-user folder; permission refusals come from injected probes because
// the tests may run as root, where a read-only file still takes writes.

#include "platform/folders.h"
#include "settings/keylist.h"
#include "settings/settings.h"
#include "settings/settingswatch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSaveFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using patch::Settings;
using patch::ViewMode;

namespace {

// Paths the injected probes refuse; everything else gets the real answer.
QSet<QString> g_refused;

// Looks in the refused list first and asks the real probe otherwise. Paths are cleaned here and
// where the tests add them, since the set compares plain strings and "lib/" would not match "lib".
bool folderProbe(const QString& path)
{
    return !g_refused.contains(QDir::cleanPath(path)) && patch::platform::folderAcceptsWrites(path);
}

// The same for a file. Folder and file share one set, so a test refuses either by adding its path.
bool fileProbe(const QString& path)
{
    return !g_refused.contains(QDir::cleanPath(path)) && patch::platform::fileAcceptsWrites(path);
}

// Truncates and rewrites in place, so an existing file keeps its inode, owner and mode, and a link
// is written through. A failed check in here ends this helper only; the calling test is marked as
// failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened and an empty one both give an empty array. Tests that need to tell
// them apart ask QFileInfo::exists() as well.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QDateTime modified(const QString& path)
{
    return QFileInfo(path).lastModified();  // a fresh object: no cached status
}

// Names a setter, so that a data row can say which value to change. A new value needs a case in
// apply() and in handEditedFileKeepsEveryByte().
enum class Change { ViewMode, TrimContext, Wrap, TreeWidth, SyntaxColours, FollowChanges };

// Works on Settings::instance(), so the test has to call reload() first to have it on its own
// folders. The text is used for the view mode alone; the other setters take the number, with any
// value but 0 as true.
void apply(Change change, const QString& text, int number)
{
    Settings& s = Settings::instance();
    switch (change) {
    case Change::ViewMode: s.setViewMode(text); break;
    case Change::TrimContext: s.setTrimContext(number != 0); break;
    case Change::Wrap: s.setWrap(number != 0); break;
    case Change::TreeWidth: s.setTreeWidth(number); break;
    case Change::SyntaxColours: s.setSyntaxColours(number != 0); break;
    case Change::FollowChanges: s.setFollowChanges(number != 0); break;
    }
}

}  // namespace

// The macro specialises a Qt template and has to stand at global scope, which is why the unnamed
// namespace is closed before it and opened again after it.
Q_DECLARE_METATYPE(Change)

namespace {

// The pipe would block a plain open for reading, as no one writes to it, and /dev/zero would never
// reach an end. A test that hangs here points to code that opens the path before checking what it
// is.
enum class Hostile { Fifo, DevZeroLink, Folder, Oversized };

// Puts something that is not a settings file at `path`.
bool makeHostile(Hostile kind, const QString& path)
{
    switch (kind) {
    case Hostile::Fifo: return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Hostile::DevZeroLink: return QFile::link(QStringLiteral("/dev/zero"), path);
    case Hostile::Folder: return QDir().mkpath(path);
    // Starts with a valid Wrap=true and is then stretched to 2 MiB. As Wrap is false by default, a
    // test that still sees false knows that the content was not used.
    case Hostile::Oversized: {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("[%General]\nWrap=true\n") > 0 && f.resize(2 * 1024 * 1024);
    }
    }
    // Each kind returns from its own case; this line is for a value outside the enum.
    return false;
}

// What is at the path, to show it was left as it was.
QString describe(const QString& path)
{
    // Asks for the status only and does not open the path, so it neither waits on a pipe nor reads
    // a device. Content is not compared, just link target, kind and size.
    const QFileInfo info(path);
    return QStringLiteral("%1 %2 %3 %4").arg(info.symLinkTarget()).arg(info.isDir()).arg(info.isFile()).arg(info.size());
}

}  // namespace

Q_DECLARE_METATYPE(Hostile)

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase() once before the first case, init() before every case and data
    // row, and cleanupTestCase() once at the end.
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
    void ownLinkBesideLibraryEditedInPlace();
    void linkBesideLibraryNotUsed_data();
    void linkBesideLibraryNotUsed();
    void danglingLinkInUserFolderNotCreated();
    void otherUsersFileBesideLibraryNotUsed();
    void otherUsersLinkIsNotMigrated();
    void oversizedFileBesideLibrary();
    void saveKeepsMode();
    void keyListsCut_data();
    void keyListsCut();
    void longKeyListWarnsOnce_data();
    void longKeyListWarnsOnce();
    void fileChangedOnDiskIsReread_data();
    void fileChangedOnDiskIsReread();
    void ownSaveIsNotReread();

private:
    // Sets the settings up again on this case's folders, the one beside the library first and the
    // per-user one second. The tests use it like a restart of the host: what it returns has to
    // come from the files. Refused paths and prepared files must be in place before the call,
    // because the location is chosen here.
    Settings& reload() { return Settings::reinitializeForTesting({m_module, m_fallback}); }
    // Both locations use the same file name. These two only build the path and say nothing about
    // whether the file exists.
    QString moduleFile() const { return QDir(m_module).filePath(QStringLiteral("quillmere.ini")); }
    QString userFile() const { return QDir(m_fallback).filePath(QStringLiteral("quillmere.ini")); }

    // Owns the case's folder tree. Giving it a new value in init() deletes the tree of the case
    // before, which a watch can still report later; see drainEvents().
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_module;
    QString m_fallback;
};

void TestSettings::initTestCase()
{
    // Makes QStandardPaths answer with test locations, so that the settings of the user who runs
    // the tests stay out of it.
    QStandardPaths::setTestModeEnabled(true);
    Settings::setWriteProbesForTesting(folderProbe, fileProbe);
}

void TestSettings::cleanupTestCase()
{
    // The probes are functions of this program that read g_refused, so they are taken out when the
    // last case is done.
    Settings::setWriteProbesForTesting(nullptr, nullptr);
}

void TestSettings::init()
{
    // The refused paths are shared by the whole program; without this a refusal from one case
    // would reach into the next.
    g_refused.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_module = m_dir->filePath(QStringLiteral("lib"));
    // The path is three folders deep and is not created here. A save to the per-user file
    // therefore has to make the folders itself, and tests that put something there first call
    // mkpath().
    m_fallback = m_dir->filePath(QStringLiteral("user/data/Quillmere"));
    QVERIFY(QDir().mkpath(m_module));
}

void TestSettings::readsGeneral_data()
{
    // Qt's ini format writes a group that is really named General as [%General], because plain
    // [General] stands for keys without a group. The columns after the file hold the values
    // expected from the getters.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("viewMode");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("treeWidth");
    QTest::addColumn<bool>("syntax");

    // The defaults: no mode, trimming on, no wrapping, width 220 and syntax colours on. In the
    // other rows a value that differs from these was read from the file.
    QTest::newRow("no file") << QByteArray() << QString() << true << false << 220 << true;
    QTest::newRow("all set") << QByteArray("[%General]\nViewMode=split\nTrimContext=false\nWrap=true\n"
                                           "TreeWidth=300\n")
                             << "split" << false << true << 300 << true;
    QTest::newRow("unified") << QByteArray("[%General]\nViewMode=unified\n") << "unified" << true
                             << false << 220 << true;
    // Mode names are compared with their case, so "Split" counts as unknown.
    QTest::newRow("ViewMode Split reads empty") << QByteArray("[%General]\nViewMode=Split\n")
                                                << QString() << true << false << 220 << true;
    QTest::newRow("unknown mode") << QByteArray("[%General]\nViewMode=tabs\n") << QString() << true
                                  << false << 220 << true;
    // The width is kept within 120 to 500: 50 becomes 120, and 900 in the next row becomes 500.
    QTest::newRow("width 50 clamps up") << QByteArray("[%General]\nTreeWidth=50\n") << QString()
                                        << true << false << 120 << true;
    QTest::newRow("width 900 clamps down") << QByteArray("[%General]\nTreeWidth=900\n") << QString()
                                           << true << false << 500 << true;
    // Text that is no number ends at the lower bound, as a 0 would, and not at the default of 220.
    QTest::newRow("width not a number") << QByteArray("[%General]\nTreeWidth=wide\n") << QString()
                                        << true << false << 120 << true;
    QTest::newRow("bools: 0 and FALSE") << QByteArray("[%General]\nTrimContext=0\nWrap=FALSE\n")
                                        << QString() << false << false << 220 << true;
    // A key that is there but empty reads as false, even for TrimContext, which is true when the
    // key is missing.
    QTest::newRow("bools: empty is false, other text true")
        << QByteArray("[%General]\nTrimContext=\nWrap=yes\n") << QString() << false << true << 220 << true;
    QTest::newRow("plain [General] is not the group")
        << QByteArray("[General]\nWrap=true\nTreeWidth=400\n") << QString() << true << false << 220 << true;
    QTest::newRow("syntax colours off") << QByteArray("[%General]\nSyntaxColours=false\n") << QString() << true
                                        << false << 220 << false;
    QTest::newRow("syntax colours: other text is true")
        << QByteArray("[%General]\nSyntaxColours=on\n") << QString() << true << false << 220 << true;
    QTest::newRow("syntax colours: empty is false")
        << QByteArray("[%General]\nSyntaxColours=\n") << QString() << true << false << 220 << false;
}

void TestSettings::readsGeneral()
{
    QFETCH(QByteArray, file);
    // An empty column means that no file is made. The location is still the one beside the
    // library, which the first check confirms.
    if (!file.isEmpty())
        writeFile(moduleFile(), file);
    const Settings& s = reload();
    QCOMPARE(s.filePath(), moduleFile());
    QTEST(s.viewMode(), "viewMode");
    QTEST(s.trimContext(), "trim");
    QTEST(s.wrap(), "wrap");
    QTEST(s.treeWidth(), "treeWidth");
    QTEST(s.syntaxColours(), "syntax");
}

// Key names are matched without case but the group name with it, as the first and the last row
// show. A comma must not split the value into a list, and a semicolon survives in quotes.
void TestSettings::readsShortcuts_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    const QByteArray head = "[Shortcuts]\n";
    QTest::newRow("name matched without case") << head + "nextfile=F5\n" << "NextFile" << "F5";
    QTest::newRow("missing gives default") << head + "PrevFile=F6\n" << "NextFile" << "default";
    // An empty value is an answer of its own and must not fall back to the default, unlike a key
    // that is missing.
    QTest::newRow("empty value kept") << head + "NextFile=\n" << "NextFile" << "";
    QTest::newRow("comma key") << head + "PrevFile=Ctrl+,\n" << "PrevFile" << "Ctrl+,";
    QTest::newRow("comma key among others") << head + "PrevFile=Ctrl+,|F3\n" << "PrevFile"
                                            << "Ctrl+,|F3";
    QTest::newRow("several keys") << head + "NextRow=Space|Return|Enter\n" << "NextRow"
                                  << "Space|Return|Enter";
    QTest::newRow("quoted semicolon") << head + "Find=\"Ctrl+;|F3\"\n" << "Find" << "Ctrl+;|F3";
    QTest::newRow("lower-case group is another group") << QByteArray("[shortcuts]\nNextFile=F5\n")
                                                       << "NextFile" << "default";
}

void TestSettings::readsShortcuts()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    writeFile(moduleFile(), file);
    const Settings& s = reload();
    // The word "default" is in none of the files, so it can show up only where the lookup fell
    // back to its second argument.
    QTEST(s.shortcut(name.toLatin1().constData(), "default"), "expected");
}

void TestSettings::settersNormalize()
{
    Settings& s = reload();
    s.setViewMode(QStringLiteral("split"));
    QCOMPARE(s.viewMode(), QStringLiteral("split"));
    // An unknown name clears the mode and does not leave the earlier "split" in place.
    s.setViewMode(QStringLiteral("Unified"));
    QCOMPARE(s.viewMode(), QString());
    // One step outside each bound: 119 becomes 120 and 501 becomes 500.
    s.setTreeWidth(119);
    QCOMPARE(s.treeWidth(), 120);
    s.setTreeWidth(501);
    QCOMPARE(s.treeWidth(), 500);

    // What was stored reads back the same after a reload.
    s.setViewMode(QStringLiteral("unified"));
    s.setTrimContext(false);
    s.setWrap(true);
    // Checked before the change, so that the false read after the reload must have come from the
    // file.
    QCOMPARE(s.followChanges(), true);  // the default: follow the patch
    s.setFollowChanges(false);
    const Settings& again = reload();
    QCOMPARE(again.viewMode(), QStringLiteral("unified"));
    QCOMPARE(again.trimContext(), false);
    QCOMPARE(again.wrap(), true);
    QCOMPARE(again.followChanges(), false);
    QCOMPARE(again.treeWidth(), 500);
}

// An empty or unknown name leads to the unified view here, while viewMode() returns an empty
// string for both.
void TestSettings::preferredModeIsTheStoredName_data()
{
    QTest::addColumn<QByteArray>("file");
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
    QCOMPARE(int(s.preferredMode()), mode);
    // Choosing a mode stores its name, and the name reads back as the mode.
    s.setPreferredMode(ViewMode::Split);
    QCOMPARE(s.viewMode(), QStringLiteral("split"));
    // Each reload() reads the file again, so these lines test the way through the file and not the
    // value in memory.
    QCOMPARE(int(reload().preferredMode()), int(ViewMode::Split));
    reload().setPreferredMode(ViewMode::Unified);
    QCOMPARE(reload().viewMode(), QStringLiteral("unified"));
    QCOMPARE(int(reload().preferredMode()), int(ViewMode::Unified));
}

void TestSettings::saveChangesOnlyThatValue_data()
{
    // A row names the setter and its argument, then gives the whole file before and after the
    // save. The tail is the same on both sides, which makes a single changed byte in it a failure.
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Bindings the settings layer would mangle if it rewrote them: a comma
    // reads as a list, ";" starts a comment, a lone quote swallows lines.
    const QByteArray tail = "\n; my bindings\n[Shortcuts]\nnextfile=F5\nPrevFile=Ctrl+,\n"
                            "Find=Ctrl+;|F3\nCopyPath = Ctrl+Shift+C\n\n[Unknown]\nkeep=me\n";
    // The value is replaced where it stands; the key keeps its place in the group.
    QTest::newRow("wrap replaced")
        << Change::Wrap << QString() << 1 << "[%General]\nViewMode=split\nWrap=false\n" + tail
        << "[%General]\nViewMode=split\nWrap=true\n" + tail;
    // A key the group lacks goes after the group's last key and before the empty line that the
    // tail begins with.
    QTest::newRow("width added to the group")
        << Change::TreeWidth << QString() << 333 << "[%General]\nViewMode=split\n" + tail
        << "[%General]\nViewMode=split\nTreeWidth=333\n" + tail;
    // Clearing the mode leaves the key with an empty value and does not remove the line.
    QTest::newRow("mode cleared") << Change::ViewMode << QString() << 0
                                  << "[%General]\nViewMode=split\n" + tail
                                  << "[%General]\nViewMode=\n" + tail;
    QTest::newRow("syntax colours turned off")
        << Change::SyntaxColours << QString() << 0 << "[%General]\nViewMode=split\n" + tail
        << "[%General]\nViewMode=split\nSyntaxColours=false\n" + tail;
    QTest::newRow("syntax colours turned on")
        << Change::SyntaxColours << QString() << 1 << "[%General]\nSyntaxColours=false\nWrap=true\n" + tail
        << "[%General]\nSyntaxColours=true\nWrap=true\n" + tail;
    QTest::newRow("following turned off")
        << Change::FollowChanges << QString() << 0 << "[%General]\nViewMode=split\n" + tail
        << "[%General]\nViewMode=split\nFollowChanges=false\n" + tail;
    // mid(1) drops the tail's leading newline, so the file starts with the comment and has no
    // [%General] at all. The group is then added at the end, after an empty line.
    QTest::newRow("group appended") << Change::TrimContext << QString() << 0 << tail.mid(1)
                                    << tail.mid(1) + "\n[%General]\nTrimContext=false\n";
}

// Compares the bytes first and then reads the bindings through a fresh load, so both the file and
// its meaning are covered.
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
    QCOMPARE(readFile(moduleFile()), after);

    // The bindings still read as written.
    const Settings& s = reload();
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
    // Rewrites the file behind the loaded settings. The save has to start from what is on disk
    // now; starting from the text seen at load would drop the new binding.
    writeFile(moduleFile(), edited);
    s.setWrap(true);
    QCOMPARE(readFile(moduleFile()), QByteArray("[%General]\nWrap=true\n\n[Shortcuts]\nToggleMode=Ctrl+M\n"));
}

// Every row sets what the settings already hold. Syntax colours and following are not in the file,
// so for them that is the default of true.
void TestSettings::unchangedValueWritesNothing_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");

    QTest::newRow("same mode") << Change::ViewMode << "split" << 0;
    QTest::newRow("same trimming") << Change::TrimContext << QString() << 0;
    QTest::newRow("same wrap") << Change::Wrap << QString() << 1;
    QTest::newRow("same syntax colours") << Change::SyntaxColours << QString() << 1;
    QTest::newRow("same following") << Change::FollowChanges << QString() << 1;
    // The file says 50, which loads as 120, and 119 is raised to 120 as well. The two are compared
    // after clamping, so nothing is saved and the file keeps its 50.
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
        // The block closes the file before its time is read back. The date lies far in the past,
        // so that a rewrite shows even on a file system with coarse time stamps.
        QFile f(moduleFile());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC),
                              QFileDevice::FileModificationTime));
    }
    const QDateTime before = modified(moduleFile());
    reload();
    apply(change, text, number);
    // The time and the content are both compared: a rewrite with the same bytes would pass the
    // second check alone.
    QCOMPARE(modified(moduleFile()), before);
    QCOMPARE(readFile(moduleFile()), content);

    // Without a file, setting a default creates none.
    QVERIFY(QFile::remove(moduleFile()));
    reload();
    Settings::instance().setTrimContext(true);
    // "Split" is unknown and becomes the empty mode, which is the default, so this is no change
    // either.
    Settings::instance().setViewMode(QStringLiteral("Split"));
    QVERIFY(!QFileInfo::exists(moduleFile()));
}

void TestSettings::createdBesideLibraryAtFirstChange()
{
    Settings& s = reload();
    // The location is settled at load, before there is a file; the file appears with the first
    // value that differs.
    QCOMPARE(s.filePath(), moduleFile());
    QVERIFY(!QFileInfo::exists(moduleFile()));
    s.setViewMode(QStringLiteral("unified"));
    QCOMPARE(readFile(moduleFile()), QByteArray("[%General]\nViewMode=unified\n"));
    QVERIFY(!QFileInfo::exists(userFile()));
    // Reads the new file with Qt's own parser: the [%General] header has to come out as the group
    // General.
    QSettings ini(moduleFile(), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("General/ViewMode")).toString(), QStringLiteral("unified"));
}

void TestSettings::unwritableFolderMigratesOnce()
{
    const QByteArray original = "[%General]\nTreeWidth=321\n\n[Shortcuts]\nPrevFile=Ctrl+,\n";
    writeFile(moduleFile(), original);
    // The file itself stays writable. The refused folder alone is enough to move the settings.
    g_refused.insert(QDir::cleanPath(m_module));

    Settings& s = reload();
    QCOMPARE(s.filePath(), userFile());
    // The copy is made at load, before anything is changed, and matches the original byte for
    // byte.
    QCOMPARE(readFile(userFile()), original);
    QCOMPARE(s.treeWidth(), 321);

    // From here on the saves go to the user's copy, and the file beside the library keeps its old
    // bytes.
    s.setWrap(true);
    QCOMPARE(readFile(moduleFile()), original);
    QCOMPARE(readFile(userFile()),
             QByteArray("[%General]\nTreeWidth=321\nWrap=true\n\n[Shortcuts]\nPrevFile=Ctrl+,\n"));

    // Once the user's copy exists it is never overwritten from the library's.
    writeFile(moduleFile(), "[%General]\nTreeWidth=200\n");
    const Settings& again = reload();
    QCOMPARE(again.treeWidth(), 321);
    QCOMPARE(again.wrap(), true);
}

void TestSettings::readOnlyFileUsesUserFolder()
{
    const QByteArray original = "[%General]\nViewMode=split\n";
    writeFile(moduleFile(), original);
    // The other way round from unwritableFolderMigratesOnce(): the folder takes writes and just
    // the file is refused.
    g_refused.insert(QDir::cleanPath(moduleFile()));

    Settings& s = reload();
    QCOMPARE(s.filePath(), userFile());
    QCOMPARE(s.viewMode(), QStringLiteral("split"));
    s.setViewMode(QStringLiteral("unified"));
    QCOMPARE(readFile(moduleFile()), original);
    // The line holds the new mode in place of the copied "split", so the copy was made first and
    // then edited.
    QCOMPARE(readFile(userFile()), QByteArray("[%General]\nViewMode=unified\n"));
}

void TestSettings::noWritableLocationKeepsValuesInMemory()
{
    g_refused.insert(QDir::cleanPath(m_module));
    g_refused.insert(QDir::cleanPath(m_fallback));
    Settings& s = reload();
    // An empty path tells that there is nowhere to save. Setters still work, but their values last
    // no longer than this object.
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
    QCOMPARE(none.wrap(), false);
}

void TestSettings::failedWriteWarnsAndRetries()
{
    Settings& s = reload();
    QCOMPARE(s.filePath(), moduleFile());
    // The folder disappears under us: the save cannot even start its
    // temporary file.
    QVERIFY(QDir(m_module).removeRecursively());
    // The system's own reason, not a status number.
    const QString warning =
        QStringLiteral("[Quillmere] cannot write config %1: %2").arg(moduleFile(), qt_error_string(ENOENT));
    // Has to be set up before the call that warns. It also works as a check, because Qt Test fails
    // the case when the announced message does not come.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    s.setWrap(true);
    QCOMPARE(s.wrap(), true);

    // The next change tries again and succeeds.
    QVERIFY(QDir().mkpath(m_module));
    // Placed after the expected warning, so that it covers the retry alone.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("cannot write config")));
    s.setTreeWidth(300);
    // The file holds just the width. The wrapping whose save failed is still in memory but is not
    // written along with the next change.
    QCOMPARE(readFile(moduleFile()), QByteArray("[%General]\nTreeWidth=300\n"));
}

void TestSettings::unparsableFileLoadsQuietly()
{
    // Loading reports nothing; only a save that fails warns.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("cannot write config")));
    // The second group header lacks its closing bracket. What stands before it must still be read.
    writeFile(moduleFile(), "[%General]\nWrap=true\n\n[Broken\nx=1\n");
    Settings& s = reload();
    QCOMPARE(s.wrap(), true);

    // The new key goes to the end of the good group, and the broken part below keeps its bytes.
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

    // Only the bytes of the value are replaced; the blank and the comment after it stay.
    QTest::newRow("comment after the value")
        << Change::ViewMode << "unified" << 0 << QByteArray("[%General]\nViewMode=split ; I like split\n")
        << QByteArray("[%General]\nViewMode=unified ; I like split\n");
    // The mark sits directly in front of the group header. If it hid the header, the save would
    // add a second [%General] at the end and the comparison would fail.
    QTest::newRow("byte-order mark")
        << Change::Wrap << QString() << 1 << QByteArray("\xEF\xBB\xBF[%General]\nViewMode=split\nWrap=false\n")
        << QByteArray("\xEF\xBB\xBF[%General]\nViewMode=split\nWrap=true\n");
    QTest::newRow("byte-order mark, key added")
        << Change::TreeWidth << QString() << 300 << QByteArray("\xEF\xBB\xBF[%General]\nViewMode=split\n")
        << QByteArray("\xEF\xBB\xBF[%General]\nViewMode=split\nTreeWidth=300\n");
    // No line feed in the whole file: keys and groups have to be found at the carriage returns,
    // and the edited line keeps its own.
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
    // Every row's file says split, so this checks before the change that the comment, the mark and
    // the CR line ends do not get into the value.
    QCOMPARE(reload().viewMode(), QStringLiteral("split"));
    apply(change, text, number);
    QCOMPARE(readFile(moduleFile()), after);

    const Settings& again = reload();
    // The rows use three of these cases; the others are there so that a row for another setter is
    // checked as well.
    switch (change) {
    case Change::ViewMode: QCOMPARE(again.viewMode(), text); break;
    case Change::Wrap: QCOMPARE(again.wrap(), number != 0); break;
    case Change::TreeWidth: QCOMPARE(again.treeWidth(), number); break;
    case Change::TrimContext: QCOMPARE(again.trimContext(), number != 0); break;
    case Change::SyntaxColours: QCOMPARE(again.syntaxColours(), number != 0); break;
    case Change::FollowChanges: QCOMPARE(again.followChanges(), number != 0); break;
    }
}

// The oversized file is not listed, because it keeps its place as the location; see
// oversizedFileBesideLibrary().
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
    // Taken before the settings are loaded, so that the comparison below covers both the load and
    // the save.
    const QString was = describe(moduleFile());
    Settings& s = reload();
    QCOMPARE(s.filePath(), userFile());
    QCOMPARE(s.wrap(), false);
    QCOMPARE(s.treeWidth(), 220);
    s.setWrap(true);
    QCOMPARE(readFile(userFile()), QByteArray("[%General]\nWrap=true\n"));
    QCOMPARE(describe(moduleFile()), was);
    // The fresh load gets past the odd file again and finds the value in the per-user one.
    QCOMPARE(reload().wrap(), true);
}

// The reason is the last part of the warning that a refused save gives. 2 * 1024 * 1024 is 2097152
// bytes, against a cap of 1048576.
void TestSettings::hostileFileInUserFolder_data()
{
    QTest::addColumn<Hostile>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe") << Hostile::Fifo << "not a regular file";
    QTest::newRow("link to /dev/zero") << Hostile::DevZeroLink << "not a regular file";
    QTest::newRow("folder") << Hostile::Folder << "not a regular file";
    QTest::newRow("2 MB file") << Hostile::Oversized << "2097152 bytes, over the size cap of 1 MiB";
}

void TestSettings::hostileFileInUserFolder()
{
    // The last place to go: defaults at once, and every save is refused with
    // a warning that says why, without reading the device or waiting on the
    // pipe. A file over the cap says so when it is read, too.
    QFETCH(Hostile, kind);
    QFETCH(QString, reason);
    // With the library's folder refused the per-user path is the last one left, so the odd file
    // stays the chosen location this time.
    g_refused.insert(QDir::cleanPath(m_module));
    QVERIFY(QDir().mkpath(m_fallback));
    QVERIFY(makeHostile(kind, userFile()));
    const QString was = describe(userFile());
    // The oversized file alone is reported at load. The others are passed over quietly and first
    // mentioned when a save is tried.
    if (kind == Hostile::Oversized)
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("[Quillmere] config %1 is 2097152 bytes, over the size cap "
                                                       "of 1 MiB: not read")
                                            .arg(userFile())));
    // Fails on every warning that was not announced with ignoreMessage(). Announced ones are taken
    // out first, so more can be announced further down.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    Settings& s = reload();
    QCOMPARE(s.filePath(), userFile());
    QCOMPARE(s.wrap(), false);
    QCOMPARE(s.viewMode(), QString());

    const QString warning = QStringLiteral("[Quillmere] cannot write config %1: %2").arg(userFile(), reason);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    s.setWrap(true);
    QCOMPARE(s.wrap(), true);
    // Each ignoreMessage() covers one message, so the second save needs its own.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    s.setTreeWidth(300);
    QCOMPARE(s.treeWidth(), 300);
    // Two refused saves later the path still shows the same kind, target and size.
    QCOMPARE(describe(userFile()), was);
}

// Calls the real probes without the wrappers above. Each must answer no for an empty path, a
// missing one and one of the wrong kind, and asking must leave no trace.
void TestSettings::realWriteProbesCreateNothing()
{
    using patch::platform::fileAcceptsWrites;
    using patch::platform::folderAcceptsWrites;

    const QString file = QDir(m_module).filePath(QStringLiteral("f.ini"));
    const QString missing = QDir(m_module).filePath(QStringLiteral("missing"));
    writeFile(file, "[%General]\nWrap=true\n");

    QVERIFY(folderAcceptsWrites(m_module));
    QVERIFY(!folderAcceptsWrites(QString()));
    QVERIFY(!folderAcceptsWrites(missing));
    QVERIFY(!folderAcceptsWrites(file));
    QVERIFY(!QFileInfo::exists(missing));

    QVERIFY(fileAcceptsWrites(file));
    // Testing for write access must not truncate the file.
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
    // Test mode is on since initTestCase(), so this is a test location too.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(!base.isEmpty());
    QCOMPARE(Settings::defaultFallbackDir(), QDir(base).filePath(QStringLiteral("Quillmere")));
}

namespace {

// Another user for files that are not ours: Debian's nobody, unless that
// is who runs the tests.
const uid_t kOtherUser = ::geteuid() == 65534 ? 65533 : 65534;

// Uses lstat(), so for a link it gives the number of the link itself and not of its target. If the
// call fails, the zeroed struct makes the result 0.
ino_t inodeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

// "A|B|..." of `count` keys that all parse, the first 208 distinct.
QString keysOfCount(int count)
{
    static const char* const kMods[] = {"", "Ctrl+", "Alt+", "Shift+", "Ctrl+Alt+", "Ctrl+Shift+", "Alt+Shift+",
                                        "Ctrl+Alt+Shift+"};
    QStringList keys;
    // Eight modifier prefixes times 26 letters make the 208 distinct keys: i = 27 gives prefix 1
    // and letter 1, "Ctrl+B". From 208 on each further key is F12.
    for (int i = 0; i < count; ++i)
        keys << (i < 208 ? QString::fromLatin1(kMods[i / 26]) + QChar(u'A' + i % 26) : QStringLiteral("F12"));
    return keys.join(QLatin1Char('|'));
}

// Lets the watch deliver what the kernel queued before now (the folders of
// an earlier case going away), so only what the case does comes after.
void drainEvents()
{
    // Handling one event may queue another, so a single round could leave some behind. The rounds
    // do not wait; they deal with what is ready.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

}  // namespace

void TestSettings::ownLinkBesideLibraryEditedInPlace()
{
    // A dotfile manager's link to the user's own file: read through the
    // link, and the file it leads to is what each save edits.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const QString dotfiles = m_dir->filePath(QStringLiteral("dotfiles"));
    QVERIFY(QDir().mkpath(dotfiles));
    const QString target = QDir(dotfiles).filePath(QStringLiteral("quillmere.ini"));
    writeFile(target, "[%General]\nTreeWidth=300\n");
    // The link is relative and is resolved from the folder it lies in, so ".." leads from lib to
    // its parent.
    QVERIFY(QFile::link(QStringLiteral("../dotfiles/quillmere.ini"), moduleFile()));
    const ino_t inode = inodeOf(target);

    Settings& s = reload();
    // The location reported is the link, not the file it leads to.
    QCOMPARE(s.filePath(), moduleFile());
    QCOMPARE(s.treeWidth(), 300);
    s.setWrap(true);
    QCOMPARE(readFile(target), QByteArray("[%General]\nTreeWidth=300\nWrap=true\n"));
    QVERIFY(QFileInfo(moduleFile()).isSymLink());
    // The same inode shows that the target was edited in place and not replaced by a new file.
    QCOMPARE(inodeOf(target), inode);
    QVERIFY(!QFileInfo::exists(userFile()));
    QCOMPARE(reload().wrap(), true);
}

// In the first row even the target's folder is missing. In the second the target would lie in a
// folder that takes writes, where writing through the link would create it. The last row makes
// quillmere.ini point to other.ini and that one back.
void TestSettings::linkBesideLibraryNotUsed_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("other");  // a second link, for a loop
    QTest::newRow("dangling") << "../nowhere/quillmere.ini" << QString();
    QTest::newRow("dangling, in this folder") << "gone.ini" << QString();
    QTest::newRow("to itself") << "quillmere.ini" << QString();
    QTest::newRow("two-link loop") << "other.ini" << "quillmere.ini";
}

void TestSettings::linkBesideLibraryNotUsed()
{
    // A link that leads nowhere or in a circle is a location settings do
    // not live in: the per-user file takes them, and saves succeed there.
    QFETCH(QString, link);
    QFETCH(QString, other);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QVERIFY(QFile::link(link, moduleFile()));
    if (!other.isEmpty())
        QVERIFY(QFile::link(other, QDir(m_module).filePath(QStringLiteral("other.ini"))));
    // QDir leaves out links with a missing target unless System is asked for, so without the flag
    // the listing would not show the entries under test.
    const QStringList before = QDir(m_module).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    Settings& s = reload();
    QCOMPARE(s.filePath(), userFile());
    s.setWrap(true);
    s.setTreeWidth(300);
    QCOMPARE(readFile(userFile()), QByteArray("[%General]\nWrap=true\nTreeWidth=300\n"));
    QCOMPARE(QDir(m_module).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    // symLinkTarget() gives an absolute path, so the expected one is built from the library's
    // folder and the link text.
    QCOMPARE(QFileInfo(moduleFile()).symLinkTarget(), QDir::cleanPath(QDir(m_module).absoluteFilePath(link)));
    // Neither the save nor the search for a location may create the folder the link names.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("nowhere"))));
}

void TestSettings::danglingLinkInUserFolderNotCreated()
{
    // The last place to go is a link that leads nowhere: it stays so, and
    // each save says why.
    g_refused.insert(QDir::cleanPath(m_module));
    QVERIFY(QDir().mkpath(m_fallback));
    // The target's folder exists and takes writes, so a plain open for writing would follow the
    // link and create the file. The check after the save is that this did not happen.
    const QString target = m_dir->filePath(QStringLiteral("elsewhere.ini"));
    QVERIFY(QFile::link(target, userFile()));
    Settings& s = reload();
    QCOMPARE(s.filePath(), userFile());
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("[Quillmere] cannot write config %1: a link that leads nowhere")
                                        .arg(userFile())));
    s.setWrap(true);
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QFileInfo(userFile()).isSymLink());
}

void TestSettings::otherUsersFileBesideLibraryNotUsed()
{
    // Another user's file, or the user's link to it: never read, never
    // replaced (a replacement would be a new inode of ours in its place).
    const QString theirs = m_dir->filePath(QStringLiteral("theirs.ini"));
    const QByteArray content = "[%General]\nWrap=true\n";
    writeFile(theirs, content);
    QVERIFY(QFile::link(theirs, moduleFile()));
    // A group of -1 leaves the group as it is. Giving a file away needs root, so an ordinary run
    // skips the rest of the case.
    if (::lchown(QFile::encodeName(theirs).constData(), kOtherUser, gid_t(-1)) != 0)
        QSKIP("a file of another user needs root here; test_ownfile's decision table covers the rule");
    const ino_t inode = inodeOf(theirs);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

    Settings& s = reload();
    QCOMPARE(s.filePath(), userFile());
    // Their file says Wrap=true, so the default of false shows that its content was not taken
    // over.
    QCOMPARE(s.wrap(), false);  // not read
    s.setPreferredMode(ViewMode::Split);
    QCOMPARE(readFile(theirs), content);
    // Content, inode and owner are checked together: a replacement with equal text would still
    // change the inode.
    QCOMPARE(inodeOf(theirs), inode);
    QCOMPARE(QFileInfo(theirs).ownerId(), uint(kOtherUser));
    QCOMPARE(readFile(userFile()), QByteArray("[%General]\nViewMode=split\n"));

    // Nor as a regular file of its own beside the library.
    QVERIFY(QFile::remove(moduleFile()));
    // Renaming keeps the inode and the owner, so the same foreign file now stands beside the
    // library without a link in between.
    QVERIFY(QFile::rename(theirs, moduleFile()));
    // The per-user file from the first half is still there and already holds the split mode; the
    // new width goes to it.
    QCOMPARE(reload().filePath(), userFile());
    Settings::instance().setTreeWidth(400);
    QCOMPARE(readFile(moduleFile()), content);
    QCOMPARE(QFileInfo(moduleFile()).ownerId(), uint(kOtherUser));
}

void TestSettings::otherUsersLinkIsNotMigrated()
{
    // Settings left beside a library folder the user cannot write move with
    // the user, even when another user (the one who installed it) owns
    // them; a link to another user's file is not followed to copy it.
    const QByteArray content = "[%General]\nTreeWidth=321\n";
    const QString theirs = m_dir->filePath(QStringLiteral("theirs.ini"));
    writeFile(moduleFile(), content);
    writeFile(theirs, "[%General]\nTreeWidth=456\n");
    if (::lchown(QFile::encodeName(moduleFile()).constData(), kOtherUser, gid_t(-1)) != 0
        || ::lchown(QFile::encodeName(theirs).constData(), kOtherUser, gid_t(-1)) != 0)
        QSKIP("a file of another user needs root here; test_ownfile's decision table covers the rule");
    // The refusal comes after the files are prepared and makes the load look for something to
    // copy.
    g_refused.insert(QDir::cleanPath(m_module));
    // The regular file is copied although it belongs to someone else, unlike in a writable folder,
    // where such a file is left unread.
    QCOMPARE(reload().treeWidth(), 321);
    QCOMPARE(readFile(userFile()), content);

    // An existing per-user file stops the copying, so it has to go before the second half.
    QVERIFY(QFile::remove(userFile()));
    QVERIFY(QFile::remove(moduleFile()));
    QVERIFY(QFile::link(theirs, moduleFile()));
    // The default of 220 and not the 456 from the link's target, and no per-user file is made from
    // it either.
    QCOMPARE(reload().treeWidth(), 220);
    QVERIFY(!QFileInfo::exists(userFile()));
}

void TestSettings::oversizedFileBesideLibrary()
{
    // Over the cap: the file is the user's own, so it stays the location,
    // but it is neither read nor rewritten, and the log says why.
    QFile f(moduleFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // One byte over the cap: 1024 * 1024 + 1 = 1048577. The first lines are valid, so Wrap would
    // read as true if the file were used.
    QVERIFY(f.write("[%General]\nWrap=true\n") > 0 && f.resize(1024 * 1024 + 1));
    // Closed before the load, so that the size on disk is final.
    f.close();
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("[Quillmere] config %1 is 1048577 bytes, over the size cap of "
                                                   "1 MiB: not read")
                                        .arg(moduleFile())));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    Settings& s = reload();
    // Unlike a pipe or a folder, a file that is too big does not send the settings to the per-user
    // folder.
    QCOMPARE(s.filePath(), moduleFile());
    QCOMPARE(s.wrap(), false);
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("[Quillmere] cannot write config %1: 1048577 bytes, over the "
                                                   "size cap of 1 MiB")
                                        .arg(moduleFile())));
    s.setTreeWidth(300);
    QCOMPARE(QFileInfo(moduleFile()).size(), qint64(1024 * 1024 + 1));
}

void TestSettings::saveKeepsMode()
{
    writeFile(moduleFile(), "[%General]\nWrap=false\n");
    // A mode other than the usual default for new files, so that a save which replaced the file
    // without carrying the mode over would show.
    QCOMPARE(::chmod(QFile::encodeName(moduleFile()).constData(), 0640), 0);
    reload().setWrap(true);
    QCOMPARE(readFile(moduleFile()), QByteArray("[%General]\nWrap=true\n"));
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(moduleFile()).constData(), &st), 0);
    // The mask drops the file type from st_mode and leaves the permission bits to compare.
    QCOMPARE(int(st.st_mode & 07777), 0640);
    // Hidden is included so that a temporary file left behind by the save would be listed, even
    // with a leading dot.
    QCOMPARE(QDir(m_module).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("quillmere.ini")});
}

// The columns are the number of keys taken, whether any were left out, and the list text after the
// limit of 64 is applied.
void TestSettings::keyListsCut_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("taken");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("bounded");

    QTest::newRow("empty") << QString() << 0 << false << QString();
    // The text comes back unchanged with its blanks, while the keys taken from it are trimmed.
    QTest::newRow("three") << " Space|Return |Enter" << 3 << false << " Space|Return |Enter";
    QTest::newRow("64") << keysOfCount(64) << 64 << false << keysOfCount(64);
    QTest::newRow("65") << keysOfCount(65) << 64 << true << keysOfCount(64);
    QTest::newRow("110,000") << keysOfCount(110000) << 64 << true << keysOfCount(64);
    // The 100 bars in front make 100 empty parts. If those counted, the limit would be reached
    // before the first key.
    QTest::newRow("empty parts do not count") << QString(100, QChar(u'|')) + keysOfCount(64) + "|||" << 64 << false
                                              << QString(100, QChar(u'|')) + keysOfCount(64) + "|||";
    QTest::newRow("blank parts do not count") << keysOfCount(64) + "| |  " << 64 << false << keysOfCount(64) + "| |  ";
    // F1 would be the 65th key. The text ends before the bar in front of it, so of the three bars
    // two remain.
    QTest::newRow("cut after empty parts") << keysOfCount(64) + "|||F1|F2" << 64 << true << keysOfCount(64) + "||";
}

// Both functions get the same list and must agree on whether it was cut.
void TestSettings::keyListsCut()
{
    QFETCH(QString, list);
    const patch::TakenKeys taken = patch::takenKeys(list);
    QTEST(int(taken.keys.size()), "taken");
    QTEST(taken.cut, "cut");
    for (const QString& key : taken.keys)
        QVERIFY(!key.isEmpty() && key == key.trimmed());
    bool cut = false;
    QTEST(patch::boundedKeyList(list, &cut), "bounded");
    QTEST(cut, "cut");
}

void TestSettings::longKeyListWarnsOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("64 keys: no warning") << 64;
    QTest::newRow("65 keys") << 65;
    QTest::newRow("110,000 keys") << 110000;
}

void TestSettings::longKeyListWarnsOnce()
{
    QFETCH(int, count);
    // The second binding follows the long line, to show that cutting one list leaves the next key
    // alone.
    writeFile(moduleFile(), "[Shortcuts]\nFocusFilter=" + keysOfCount(count).toLatin1() + "\nNextFile=F5\n");
    if (count > 64)
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("[Quillmere] config %1: FocusFilter binds more than 64 keys; "
                                                       "the rest are ignored")
                                            .arg(moduleFile())));
    // The one announced warning is used up when it comes, so a repeat on a later read or save
    // fails the case.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    Settings& s = reload();
    QCOMPARE(s.shortcut("FocusFilter", ""), keysOfCount(std::min(count, 64)));
    QCOMPARE(s.shortcut("NextFile", ""), QStringLiteral("F5"));
    // Saving and asking again say nothing more.
    s.setWrap(true);
    // Keys are parted by bars, so 64 keys have 63 of them.
    QCOMPARE(s.shortcut("FocusFilter", "").count(QLatin1Char('|')), std::min(count, 64) - 1);
}

void TestSettings::fileChangedOnDiskIsReread_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("replaced by a rename") << "rename";
    QTest::newRow("rewritten in place") << "inplace";
    QTest::newRow("made where none was") << "create";
    QTest::newRow("the file an own link leads to") << "link";
}

void TestSettings::fileChangedOnDiskIsReread()
{
    QFETCH(QString, how);
    // In the link case the edited file lies outside the library's folder, and the link beside the
    // library has to lead the watch to it.
    const QString target = how == QLatin1String("link") ? m_dir->filePath(QStringLiteral("dot.ini")) : moduleFile();
    if (how != QLatin1String("create"))
        writeFile(target, "[Shortcuts]\nNextFile=F5\n");
    if (how == QLatin1String("link"))
        QVERIFY(QFile::link(target, moduleFile()));
    Settings& s = reload();
    // Where no file exists yet the given default "]" comes back, which makes the later binding a
    // visible change.
    QCOMPARE(s.shortcut("NextFile", "]"), how == QLatin1String("create") ? QStringLiteral("]") : QStringLiteral("F5"));
    QVERIFY(s.watch());
    // Has to come before the spy and the revision are set up, or events left from preparing the
    // files could be taken for the edit.
    drainEvents();
    QSignalSpy reread(s.watch(), &patch::SettingsWatch::reread);
    const int revision = s.revision();

    const QByteArray edited = "[%General]\nWrap=true\n[Shortcuts]\nNextFile=Ctrl+Right\n";
    if (how == QLatin1String("rename")) {
        // The rename gives the path a new inode, so a watch on the old file alone would miss this
        // change and the next.
        QSaveFile out(target);  // a new file renamed over the old one
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(edited);
        QVERIFY(out.commit());
    } else {
        writeFile(target, edited);
    }
    // Returns as soon as the signal comes; the ten seconds are a limit for slow machines.
    QVERIFY(reread.wait(10000));
    QCOMPARE(s.shortcut("NextFile", "]"), QStringLiteral("Ctrl+Right"));
    QCOMPARE(s.wrap(), true);
    // The number grows with a reread, so a holder of an older one can tell that its values are out
    // of date.
    QVERIFY(s.revision() > revision);
    if (how == QLatin1String("link"))
        QVERIFY(QFileInfo(moduleFile()).isSymLink());

    // Watched still after the change: the next one is seen too.
    writeFile(target, "[Shortcuts]\nNextFile=F7\n");
    QVERIFY(reread.wait(10000));
    QCOMPARE(s.shortcut("NextFile", "]"), QStringLiteral("F7"));
}

// Two saves followed by one hand edit must add up to a single reread signal.
void TestSettings::ownSaveIsNotReread()
{
    // What the viewer writes itself is not a change to read again; a hand
    // edit made after it is, and it is the only reading.
    writeFile(moduleFile(), "[Shortcuts]\nNextFile=F5\n");
    Settings& s = reload();
    QVERIFY(s.watch());
    drainEvents();
    QSignalSpy reread(s.watch(), &patch::SettingsWatch::reread);
    s.setWrap(true);
    s.setTreeWidth(300);
    // No events have been handled since the saves, so this shows just that nothing is signalled at
    // once. The count after the wait below covers what arrives later.
    QCOMPARE(reread.count(), 0);
    // Repeats the two saved values and changes the binding alone, so F6 can only come from this
    // edit.
    writeFile(moduleFile(), "[%General]\nWrap=true\nTreeWidth=300\n[Shortcuts]\nNextFile=F6\n");
    QVERIFY(reread.wait(10000));
    QCOMPARE(s.shortcut("NextFile", ""), QStringLiteral("F6"));
    QCOMPARE(reread.count(), 1);
    QCOMPARE(s.treeWidth(), 300);
}

// The watch needs a running event loop for its signals, and the QCoreApplication made here
// provides it without a display.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
