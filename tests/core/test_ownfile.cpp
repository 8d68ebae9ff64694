// The one reader and writer of the user's files: the decision from what
// stands at a path (a table of status facts, so the rule is tested on any
// machine), what a look at real paths finds, and what reading and writing
// do to links, modes and files of another user.

#include "fixtures.h"

#include "platform/fileuse.h"
#include "platform/ownfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace patch::platform;
using patch::test::readFile;
using patch::test::writeFile;

namespace {

// Another user for files that are not ours: Debian's nobody, unless that
// is who runs the tests.
const uid_t kOtherUser = ::geteuid() == 65534 ? 65533 : 65534;

// Looks at the path itself, so for a link it gives the link's own inode and owner. The return type
// needs the word `struct` because a function named stat exists as well.
struct stat lstatOf(const QString& path)
{
    // Zeroed first because the result of lstat() is not checked: for a path that is not there the
    // caller gets zeros instead of stray memory.
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Gives `path` (not followed) to another user; false where this process
// may not (it is not root).
bool giveAway(const QString& path)
{
    // lchown() changes the link itself where chown() would change the file behind it. A group of
    // -1 leaves the group as it is.
    return ::lchown(QFile::encodeName(path).constData(), kOtherUser, gid_t(-1)) == 0;
}

// Facts written by hand for decision_data(), so that rule is tested without touching the file
// system or needing a second user.
PathFacts regular(bool own)
{
    PathFacts f;
    f.kind = NodeKind::Regular;
    f.ownedByUser = own;
    return f;
}

// Facts for a path that is a link: `own` is about the first link, `end` and `endOwn` about what
// the chain ends at, and `chainOwn` about the links in between as well. The defaults describe a
// chain that is wholly the user's and does not loop.
PathFacts link(bool own, NodeKind end, bool endOwn, bool chainOwn = true, bool loops = false)
{
    PathFacts f;
    f.kind = NodeKind::Link;
    f.ownedByUser = own;
    f.endKind = end;
    f.endOwnedByUser = endOwn;
    f.everyLinkOwned = chainOwn;
    f.loops = loops;
    return f;
}

}  // namespace

// Lets the data tables carry these types in their columns and QFETCH read them back. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(PathFacts)
Q_DECLARE_METATYPE(FileUse)
Q_DECLARE_METATYPE(FileRefusal)
Q_DECLARE_METATYPE(NodeKind)

class TestOwnFile : public QObject {
    Q_OBJECT
private slots:
    void init();

    void decision_data();
    void decision();
    void factsOfRealPaths_data();
    void factsOfRealPaths();
    void ownLinkEditedInPlace();
    void replaceKeepsMode_data();
    void replaceKeepsMode();
    void refusedPathsStayAsTheyWere_data();
    void refusedPathsStayAsTheyWere();
    void otherUsersFilesAreLeftAlone_data();
    void otherUsersFilesAreLeftAlone();
    void readRespectsTheCap();

private:
    // For names written in the code; tests whose name comes from a table call m_dir->filePath()
    // directly.
    QString path(const char* name) const { return m_dir->filePath(QString::fromLatin1(name)); }
    // The folder's entries, to show no temporary file was left behind.
    QStringList entries() const
    {
        // System is needed for pipes and for links that lead nowhere, Hidden for names starting
        // with a dot; without them such entries would be missing from the comparison. Sorting by
        // name makes two listings comparable. Subfolders are not entered.
        return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                             QDir::Name);
    }
    // Replaced by init(); dropping the old object removes its folder with what the test left in
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and again for each row of its table, so a row
// starts in an empty folder and can create the same names anew.
void TestOwnFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Each row gives the facts, the expected use with its reason, and the expected answer to reading.
// The last is a column of its own because reading and writing differ for a missing file and for
// another user's regular file.
void TestOwnFile::decision_data()
{
    QTest::addColumn<PathFacts>("facts");
    QTest::addColumn<FileUse>("use");
    QTest::addColumn<FileRefusal>("why");
    QTest::addColumn<FileRefusal>("read");  // readRefusal

    // Facts left at their defaults mean that nothing stands at the path: writing may create it,
    // reading reports it missing.
    const PathFacts missing;
    PathFacts other;
    other.kind = NodeKind::Other;
    // Owned by the user, so the refusal can only come from the kind.
    other.ownedByUser = true;
    PathFacts unreadable;
    // Only the error is set and the kind keeps its default. The row shows that a failed look is
    // not mistaken for a missing file, which would lead to Create.
    unreadable.error = EACCES;

    QTest::newRow("nothing there") << missing << FileUse::Create << FileRefusal::None << FileRefusal::Missing;
    QTest::newRow("own regular file") << regular(true) << FileUse::Replace << FileRefusal::None << FileRefusal::None;
    QTest::newRow("another user's file") << regular(false) << FileUse::Refuse << FileRefusal::OtherOwner << FileRefusal::None;
    QTest::newRow("pipe, folder or device") << other << FileUse::Refuse << FileRefusal::NotRegular << FileRefusal::NotRegular;
    QTest::newRow("look failed") << unreadable << FileUse::Refuse << FileRefusal::Failed << FileRefusal::Failed;
    QTest::newRow("own link to own file") << link(true, NodeKind::Regular, true) << FileUse::EditEnd
                                          << FileRefusal::None << FileRefusal::None;
    // Read directly, another user's file is allowed, as in the row above for a regular file;
    // reached through a link it is refused for reading too.
    QTest::newRow("own link to another's file") << link(true, NodeKind::Regular, false) << FileUse::Refuse
                                                << FileRefusal::OtherOwner << FileRefusal::OtherOwner;
    QTest::newRow("another's link to own file") << link(false, NodeKind::Regular, true) << FileUse::Refuse
                                                << FileRefusal::LinkOfOther << FileRefusal::LinkOfOther;
    // The first link and the end are both the user's; a foreign link between them is enough to
    // refuse.
    QTest::newRow("another's link further down the chain")
        << link(true, NodeKind::Regular, true, false) << FileUse::Refuse << FileRefusal::LinkOfOther << FileRefusal::LinkOfOther;
    QTest::newRow("own link that leads nowhere") << link(true, NodeKind::Missing, false) << FileUse::Refuse
                                                 << FileRefusal::DanglingLink << FileRefusal::DanglingLink;
    // Two reasons apply here, and the foreign link is the one reported, ahead of the missing end.
    QTest::newRow("another's link that leads nowhere")
        << link(false, NodeKind::Missing, false) << FileUse::Refuse << FileRefusal::LinkOfOther << FileRefusal::LinkOfOther;
    // The end is Missing here too, so the loop has to be recognized before the dangling link.
    QTest::newRow("loop") << link(true, NodeKind::Missing, false, true, true) << FileUse::Refuse
                          << FileRefusal::LinkLoop << FileRefusal::LinkLoop;
    QTest::newRow("own link to a device") << link(true, NodeKind::Other, true) << FileUse::Refuse
                                          << FileRefusal::NotRegular << FileRefusal::NotRegular;
    // `loops` is false in this row: an end that is itself still a link is refused as a loop
    // without the flag.
    QTest::newRow("chain said to end at a link") << link(true, NodeKind::Link, true) << FileUse::Refuse
                                                 << FileRefusal::LinkLoop << FileRefusal::LinkLoop;
}

// Feeds one row of facts to both rules. QTEST compares with the named column of the current row.
void TestOwnFile::decision()
{
    QFETCH(PathFacts, facts);
    const FileDecision d = decideUse(facts);
    QTEST(d.use, "use");
    QTEST(d.why, "why");
    QTEST(readRefusal(facts), "read");
}

// The names are those factsOfRealPaths() creates. endKind describes the end of a link, so it stays
// Missing for paths that are no link, even for a file that exists.
void TestOwnFile::factsOfRealPaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<NodeKind>("kind");
    QTest::addColumn<NodeKind>("endKind");
    QTest::addColumn<bool>("loops");
    QTest::addColumn<FileUse>("use");

    QTest::newRow("file") << "file" << NodeKind::Regular << NodeKind::Missing << false << FileUse::Replace;
    QTest::newRow("missing") << "missing" << NodeKind::Missing << NodeKind::Missing << false << FileUse::Create;
    QTest::newRow("link") << "link" << NodeKind::Link << NodeKind::Regular << false << FileUse::EditEnd;
    QTest::newRow("link to link") << "link2" << NodeKind::Link << NodeKind::Regular << false << FileUse::EditEnd;
    QTest::newRow("absolute link") << "abslink" << NodeKind::Link << NodeKind::Regular << false << FileUse::EditEnd;
    QTest::newRow("dangling") << "dangling" << NodeKind::Link << NodeKind::Missing << false << FileUse::Refuse;
    // The target is file/below, a path that treats a regular file as a folder. It has to count as
    // a link that leads nowhere, not as a failed look.
    QTest::newRow("through a file") << "throughfile" << NodeKind::Link << NodeKind::Missing << false
                                    << FileUse::Refuse;
    QTest::newRow("self loop") << "self" << NodeKind::Link << NodeKind::Missing << true << FileUse::Refuse;
    QTest::newRow("two-link loop") << "loopa" << NodeKind::Link << NodeKind::Missing << true << FileUse::Refuse;
    QTest::newRow("folder") << "folder" << NodeKind::Other << NodeKind::Missing << false << FileUse::Refuse;
    QTest::newRow("link to folder") << "tofolder" << NodeKind::Link << NodeKind::Other << false
                                    << FileUse::Refuse;
    QTest::newRow("pipe") << "pipe" << NodeKind::Other << NodeKind::Missing << false << FileUse::Refuse;
    QTest::newRow("link to /dev/null") << "devnull" << NodeKind::Link << NodeKind::Other << false
                                       << FileUse::Refuse;
}

void TestOwnFile::factsOfRealPaths()
{
    QFETCH(QString, name);
    QVERIFY(writeFile(path("file"), "x"));
    // QFile::link() takes the target first and stores it as given; a relative target is resolved
    // from the link's own folder. The target need not exist, which is what makes the dangling link
    // and the loops possible.
    QVERIFY(QFile::link(QStringLiteral("file"), path("link")));
    QVERIFY(QFile::link(QStringLiteral("link"), path("link2")));
    QVERIFY(QFile::link(path("file"), path("abslink")));
    QVERIFY(QFile::link(QStringLiteral("nowhere/file"), path("dangling")));
    QVERIFY(QFile::link(QStringLiteral("file/below"), path("throughfile")));
    QVERIFY(QFile::link(QStringLiteral("self"), path("self")));
    QVERIFY(QFile::link(QStringLiteral("loopb"), path("loopa")));
    QVERIFY(QFile::link(QStringLiteral("loopa"), path("loopb")));
    QVERIFY(QDir().mkpath(path("folder")));
    QVERIFY(QFile::link(QStringLiteral("folder"), path("tofolder")));
    // A pipe nobody writes to blocks a plain open for reading, so finding its kind must not
    // involve opening it that way.
    QCOMPARE(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), path("devnull")));

    const PathFacts f = factsOf(m_dir->filePath(name));
    QTEST(f.kind, "kind");
    QTEST(f.endKind, "endKind");
    QTEST(f.loops, "loops");
    // Holds for the loops and dangling links as well: these are findings about the path, not
    // errors of the look.
    QCOMPARE(f.error, 0);
    // This process made the files, so they are the user's own; only a missing path has no owner.
    QVERIFY(f.ownedByUser || f.kind == NodeKind::Missing);
    // Passes the facts just found on to the decision, which joins the two halves that the other
    // table tests apart.
    QTEST(decideUse(f).use, "use");
}

void TestOwnFile::ownLinkEditedInPlace()
{
    // A dotfile manager's link, two hops: the file it ends at is edited,
    // the links stay links, the file keeps its inode.
    QVERIFY(QDir().mkpath(path("dotfiles")));
    QVERIFY(writeFile(path("dotfiles/quillmere.ini"), "[%General]\nWrap=false\nTreeWidth=300\n"));
    // Both targets are relative: quillmere.ini leads to stage, and stage to
    // dotfiles/quillmere.ini.
    QVERIFY(QFile::link(QStringLiteral("dotfiles/quillmere.ini"), path("stage")));
    QVERIFY(QFile::link(QStringLiteral("stage"), path("quillmere.ini")));
    const ino_t inode = lstatOf(path("dotfiles/quillmere.ini")).st_ino;
    const QStringList before = entries();

    QByteArray bytes;
    QVERIFY(readOwnFile(path("quillmere.ini"), 1024, &bytes).ok());
    QCOMPARE(bytes, QByteArray("[%General]\nWrap=false\nTreeWidth=300\n"));

    // Shorter, then longer than before: nothing of the old text is left.
    for (const QByteArray& content : {QByteArray("short\n"), QByteArray(5000, 'y')}) {
        QVERIFY(writeOwnFile(path("quillmere.ini"), content).ok());
        QCOMPARE(readFile(path("dotfiles/quillmere.ini")), content);
        QVERIFY(QFileInfo(path("quillmere.ini")).isSymLink());
        // Names the next hop, not the end of the chain, so this shows that the first link still
        // points at the second.
        QCOMPARE(QFileInfo(path("quillmere.ini")).symLinkTarget(), path("stage"));
        QCOMPARE(lstatOf(path("dotfiles/quillmere.ini")).st_ino, inode);
        QCOMPARE(entries(), before);
    }
}

void TestOwnFile::replaceKeepsMode_data()
{
    // Octal modes. Under the common umask 022 a newly created file gets 0644, which is none of
    // these, so a replacement that did not copy the mode would fail each row.
    QTest::addColumn<int>("mode");
    QTest::newRow("0600") << 0600;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0604") << 0604;
    QTest::newRow("0755") << 0755;
}

void TestOwnFile::replaceKeepsMode()
{
    QFETCH(int, mode);
    QVERIFY(writeFile(path("quillmere.ini"), "old\n"));
    // chmod() sets the bits exactly, whatever the umask was when the file was created.
    QCOMPARE(::chmod(QFile::encodeName(path("quillmere.ini")).constData(), mode_t(mode)), 0);
    const ino_t inode = lstatOf(path("quillmere.ini")).st_ino;

    QVERIFY(writeOwnFile(path("quillmere.ini"), "new\n").ok());
    QCOMPARE(readFile(path("quillmere.ini")), QByteArray("new\n"));
    const struct stat st = lstatOf(path("quillmere.ini"));
    // The mask drops the file type, which st_mode also holds, and keeps the permission bits.
    QCOMPARE(int(st.st_mode & 07777), mode);
    QVERIFY(S_ISREG(st.st_mode));
    // The numbers are sure to differ only if the old file still exists while the new one is
    // created; an inode freed earlier could be handed out again.
    QVERIFY(st.st_ino != inode);  // replaced whole, not rewritten in place
    QCOMPARE(entries(), QStringList{QStringLiteral("quillmere.ini")});
}

// Reading and writing must give the same reason for these paths, so one column serves both. The
// text is what refusalText() makes of the outcome of the write.
void TestOwnFile::refusedPathsStayAsTheyWere_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileRefusal>("why");
    QTest::addColumn<QString>("text");
    QTest::newRow("dangling link") << "dangling" << FileRefusal::DanglingLink << "a link that leads nowhere";
    QTest::newRow("loop") << "loopa" << FileRefusal::LinkLoop << "links that lead in a circle";
    QTest::newRow("pipe") << "pipe" << FileRefusal::NotRegular << "not a regular file";
    QTest::newRow("link to /dev/null") << "devnull" << FileRefusal::NotRegular << "not a regular file";
}

void TestOwnFile::refusedPathsStayAsTheyWere()
{
    QFETCH(QString, name);
    // None of the folders in the target exist. A write that followed the link and created them
    // would leave "made" behind, which the last check looks for.
    QVERIFY(QFile::link(QStringLiteral("made/by/the/write"), path("dangling")));
    QVERIFY(QFile::link(QStringLiteral("loopb"), path("loopa")));
    QVERIFY(QFile::link(QStringLiteral("loopa"), path("loopb")));
    QCOMPARE(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), path("devnull")));
    const QStringList before = entries();

    const FileOutcome wrote = writeOwnFile(m_dir->filePath(name), "[%General]\nWrap=true\n");
    QTEST(wrote.refusal, "why");
    QTEST(refusalText(wrote), "text");
    // Filled beforehand, so the check below shows that a refused read empties the buffer instead
    // of leaving the old bytes for the caller.
    QByteArray bytes("left over");
    const FileOutcome read = readOwnFile(m_dir->filePath(name), 1024, &bytes);
    QTEST(read.refusal, "why");
    QVERIFY(bytes.isEmpty());
    QCOMPARE(entries(), before);
    QVERIFY(!QFileInfo::exists(path("made")));
}

// The read and write reasons part only in the first row, where the file is reached directly; the
// rows that go through a link refuse both and expect no content.
void TestOwnFile::otherUsersFilesAreLeftAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileRefusal>("why");
    QTest::addColumn<FileRefusal>("read");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("another's file") << "theirs.ini" << FileRefusal::OtherOwner << FileRefusal::None
                                    << QByteArray("theirs\n");
    QTest::newRow("own link to another's file") << "tothem" << FileRefusal::OtherOwner << FileRefusal::OtherOwner
                                                << QByteArray();
    QTest::newRow("another's link to own file") << "theirlink" << FileRefusal::LinkOfOther
                                                << FileRefusal::LinkOfOther << QByteArray();
    QTest::newRow("own link to another's link") << "viathem" << FileRefusal::LinkOfOther << FileRefusal::LinkOfOther
                                                << QByteArray();
}

void TestOwnFile::otherUsersFilesAreLeftAlone()
{
    QFETCH(QString, name);
    QVERIFY(writeFile(path("theirs.ini"), "theirs\n"));
    QVERIFY(writeFile(path("mine.ini"), "mine\n"));
    QVERIFY(QFile::link(QStringLiteral("theirs.ini"), path("tothem")));
    QVERIFY(QFile::link(QStringLiteral("mine.ini"), path("theirlink")));
    // The user's own link to the link that is given away below; the file at the end is the user's
    // own too, so only the middle of the chain is foreign.
    QVERIFY(QFile::link(QStringLiteral("theirlink"), path("viathem")));
    // Giving files away comes after creating them and before the first snapshot, so the new owner
    // is part of the state that has to stay the same.
    if (!giveAway(path("theirs.ini")) || !giveAway(path("theirlink")))
        QSKIP("files of another user need root here; decision() covers the rule");
    const struct stat theirs = lstatOf(path("theirs.ini"));
    const QStringList before = entries();

    // Another user's file itself may be read, never through a link.
    QByteArray bytes;
    QTEST(readOwnFile(m_dir->filePath(name), 1024, &bytes).refusal, "read");
    QTEST(bytes, "content");
    QTEST(writeOwnFile(m_dir->filePath(name), "[%General]\nViewMode=split\n").refusal, "why");

    // Nothing changed: contents, owners, inodes, the folder's entries.
    QCOMPARE(readFile(path("theirs.ini")), QByteArray("theirs\n"));
    QCOMPARE(readFile(path("mine.ini")), QByteArray("mine\n"));
    const struct stat after = lstatOf(path("theirs.ini"));
    // The same inode shows the file was not replaced by a new one, and the owner below would show
    // it too, since a new file would belong to the user running the test.
    QCOMPARE(after.st_ino, theirs.st_ino);
    QCOMPARE(after.st_uid, kOtherUser);
    QCOMPARE(lstatOf(path("theirlink")).st_uid, kOtherUser);
    QCOMPARE(entries(), before);
}

// The cap is inclusive: 2048 bytes are refused at 2047 and read whole at 2048. A refused read
// reports the file's real size and returns no bytes, not the part that would have fitted.
void TestOwnFile::readRespectsTheCap()
{
    QVERIFY(writeFile(path("big.ini"), QByteArray(2048, 'x')));
    QByteArray bytes;
    const FileOutcome read = readOwnFile(path("big.ini"), 2047, &bytes);
    QCOMPARE(read.refusal, FileRefusal::TooLarge);
    QCOMPARE(read.size, qint64(2048));
    QVERIFY(bytes.isEmpty());
    QVERIFY(readOwnFile(path("big.ini"), 2048, &bytes).ok());
    QCOMPARE(bytes.size(), 2048);
    // Reading a path with nothing there is a refusal of its own, although writing to it would
    // create the file.
    QCOMPARE(readOwnFile(path("none.ini"), 2048, &bytes).refusal, FileRefusal::Missing);
}

QTEST_GUILESS_MAIN(TestOwnFile)
#include "test_ownfile.moc"
