// Paths and facts taken from the header lines of a file section.

#include "scan/fileheader.h"

#include <QTest>

using namespace patch;

// Passes header lines of several diff dialects to the header parser and checks the paths, modes
// and status that end up in a FileBuilder. The order follows a real section: an opening line sets
// the first paths, extended lines refine them, and the minus and plus pair may replace them. The
// smaller helpers for unquoting, for reading one line of a pair and for dropping prefixes have
// tables of their own. The final slot runs two ways of applying a pair side by side and expects
// the same result from both.
Q_DECLARE_METATYPE(patch::FileStatus)

namespace {

// Opens a file from `opening` and applies the extended lines after it.
FileBuilder header(const QByteArray& opening, const QList<QByteArray>& lines = {})
{
    FileBuilder b;
    openFileHeader(b, opening, 0);
    for (const QByteArray& l : lines)
        applyExtendedHeader(b, l);
    // The kind rules run last, when the modes and flags from the extended lines are all in the
    // record.
    applyKindRules(b.file);
    return b;
}

}  // namespace

class TestFileHeader : public QObject {
    Q_OBJECT
private slots:
    void gitLine_data();
    void gitLine();
    void otherOpeningLines_data();
    void otherOpeningLines();
    void pairLine_data();
    void pairLine();
    void unquote_data();
    void unquote();
    void prefixesAndStatus_data();
    void prefixesAndStatus();
    void extendedLines();
    void similarity_data();
    void similarity();
    void pairAfterHeader_data();
    void pairAfterHeader();
};

void TestFileHeader::gitLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("oldPath");
    QTest::addColumn<QString>("newPath");
    QTest::newRow("plain") << QByteArray("diff --git a/src/x.c b/src/x.c") << true << "src/x.c" << "src/x.c";
    // The two names differ, so equal halves can't be used to find the border. The line is split
    // where the second path's prefix begins.
    QTest::newRow("rename") << QByteArray("diff --git a/old.c b/new.c") << true << "old.c" << "new.c";
    QTest::newRow("space in name") << QByteArray("diff --git a/my file.c b/my file.c") << true << "my file.c"
                                   << "my file.c";
    // The text " b/" occurs three times here. The middle one is the split that gives the same name
    // on both sides, "x b/y".
    QTest::newRow("' b/' inside the name")
        << QByteArray("diff --git a/x b/y b/x b/y") << true << "x b/y" << "x b/y";
    // With no prefix to look for, the line is cut where both halves are equal.
    QTest::newRow("no prefixes, space in name")
        << QByteArray("diff --git my file my file") << true << "my file" << "my file";
    // One prefix is taken from each side and no more. The inner a/ belongs to the path.
    QTest::newRow("a/a/x") << QByteArray("diff --git a/a/x b/a/x") << true << "a/x" << "a/x";
    QTest::newRow("a/b/x") << QByteArray("diff --git a/b/x b/b/x") << true << "b/x" << "b/x";
    // The octal escapes stand for the bytes C3 A9, which are decoded as UTF-8 after unquoting and
    // give one letter.
    QTest::newRow("quoted octal") << QByteArray("diff --git \"a/caf\\303\\251\" \"b/caf\\303\\251\"") << true
                                  << QStringLiteral("caf\u00E9") << QStringLiteral("caf\u00E9");
    QTest::newRow("quoted tab") << QByteArray("diff --git \"a/t\\tb\" \"b/t\\tb\"") << true << "t\tb" << "t\tb";
    // When a quote never closes, the paths can't be told apart. Both stay empty, pathsKnown is
    // false and the status is Unknown.
    QTest::newRow("unclosed quote") << QByteArray("diff --git \"a/x b/x") << false << "" << "";
}

void TestFileHeader::gitLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, known);
    QFETCH(QString, oldPath);
    QFETCH(QString, newPath);
    const FileBuilder b = header(line);
    QCOMPARE(b.pathsKnown, known);
    QCOMPARE(b.file.oldPath(), oldPath);
    QCOMPARE(b.file.newPath(), newPath);
    QCOMPARE(b.file.status, known ? FileStatus::Modified : FileStatus::Unknown);
}

void TestFileHeader::otherOpeningLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("oldPath");
    QTest::addColumn<QString>("newPath");
    // An Index line names one path, which is used for both sides, spaces included.
    QTest::newRow("svn index") << QByteArray("Index: trunk/read me.txt") << true << "trunk/read me.txt"
                               << "trunk/read me.txt";
    // The folder names left and right differ while the rest is equal, so they are taken for tree
    // names and dropped like a/ and b/.
    QTest::newRow("diff -ruN") << QByteArray("diff -ruN left/x.c right/x.c") << true << "x.c" << "x.c";
    QTest::newRow("diff -ruN, deeper") << QByteArray("diff -ruN old/builtin/add.c new/builtin/add.c") << true
                                       << "builtin/add.c" << "builtin/add.c";
    // The revision is attached to its option, so f.c is the one operand and serves as both paths.
    QTest::newRow("cvs revision option") << QByteArray("diff -u -r1.1.1.1 f.c") << true << "f.c" << "f.c";
    // The 5 is the value of -U. Counted as an operand, it would shift the paths by one.
    QTest::newRow("diff with option value") << QByteArray("diff -u -U 5 a/x b/x") << true << "x" << "x";
    QTest::newRow("options only") << QByteArray("diff -ru --strip-trailing-cr") << false << "" << "";
    QTest::newRow("one operand") << QByteArray("diff -u single") << true << "single" << "single";
    // These bytes are not valid UTF-8, as C4 must be followed by a continuation byte and E3 is
    // none. They are read as GB18030 instead.
    QTest::newRow("gb18030 path") << QByteArray("diff -u a/\xC4\xE3\xBA\xC3 b/\xC4\xE3\xBA\xC3") << true
                                  << QStringLiteral("\u4F60\u597D") << QStringLiteral("\u4F60\u597D");
    // An E9 with nothing after it fits neither UTF-8 nor GB18030, so decoding falls through to the
    // code page set in the slot below.
    QTest::newRow("latin-1 path") << QByteArray("diff -u a/\xE9t\xE9 b/caf\xE9") << true
                                  << QStringLiteral("\u00E9t\u00E9") << QStringLiteral("caf\u00E9");
}

void TestFileHeader::otherOpeningLines()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, known);
    QFETCH(QString, oldPath);
    QFETCH(QString, newPath);
    // The code page is fixed before any path is decoded, so the Latin-1 row does not depend on the
    // machine's locale.
    qputenv("QUILLMERE_ANSI_CODEPAGE", "windows-1252");
    const FileBuilder b = header(line);
    QCOMPARE(b.pathsKnown, known);
    QCOMPARE(b.file.oldPath(), oldPath);
    QCOMPARE(b.file.newPath(), newPath);
}

void TestFileHeader::pairLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("path");
    // The a/ prefix stays at this step. Prefixes are dropped later, by setPaths, which needs to
    // see both sides.
    QTest::newRow("timestamp") << QByteArray("--- a/x.c\t2024-01-02 03:04:05.000000000 +0000") << "a/x.c";
    // An unquoted path ends at the first tab, since that is where a timestamp would begin. A name
    // with a real tab has to come quoted.
    QTest::newRow("tab in path keeps the part before") << QByteArray("+++ b/x\ty") << "b/x";
    QTest::newRow("svn revision") << QByteArray("--- trunk/x.c\t(revision 12)") << "trunk/x.c";
    // The revision note is recognised by its wording even without a tab before it. Other text in
    // parentheses, such as "(draft)", remains part of the name.
    QTest::newRow("svn revision, spaces") << QByteArray("--- trunk/x.c (revision 12)") << "trunk/x.c";
    QTest::newRow("svn working copy") << QByteArray("+++ trunk/x.c  (working copy)  ") << "trunk/x.c";
    QTest::newRow("other parentheses stay") << QByteArray("--- notes (draft)") << "notes (draft)";
    QTest::newRow("quoted") << QByteArray("--- \"a/caf\\303\\251\"") << QStringLiteral("a/caf\u00E9");
    // Here an unclosed quote is tolerated: the opening quote is dropped and the rest is the path.
    // The git line is stricter, because it has to separate two paths.
    QTest::newRow("quoted, unclosed") << QByteArray("--- \"a/x") << "a/x";
    QTest::newRow("dev null") << QByteArray("--- /dev/null") << "/dev/null";
    // A byte order mark at the start of the name is removed in decoding.
    QTest::newRow("utf-8 bom path") << QByteArray("--- \xEF\xBB\xBFname") << "name";
}

void TestFileHeader::pairLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, path);
    QCOMPARE(pathFromPairLine(line), path);
}

void TestFileHeader::unquote_data()
{
    QTest::addColumn<QByteArray>("quoted");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("quotes removed") << QByteArray("\"abc\"") << QByteArray("abc");
    // One quote can't be both the opening and the closing one, so it is left as it is.
    QTest::newRow("lone quote kept") << QByteArray("\"") << QByteArray("\"");
    QTest::newRow("octal") << QByteArray("\\303\\251") << QByteArray("\xC3\xA9");
    QTest::newRow("short octal") << QByteArray("\\1x") << QByteArray("\x01x");
    // Octal 777 is 511, and its low 8 bits are 255, hence the byte FF.
    QTest::newRow("octal low 8 bits") << QByteArray("\\777") << QByteArray("\xFF");
    // An octal escape takes at most three digits. 123 is 83, the letter S, and the 4 follows as
    // plain text.
    QTest::newRow("four digits") << QByteArray("\\1234") << QByteArray("S4");
    QTest::newRow("control letters") << QByteArray("\\n\\r\\t\\a\\b\\f\\v") << QByteArray("\n\r\t\a\b\f\v");
    QTest::newRow("escaped quote and backslash") << QByteArray("\\\"\\\\") << QByteArray("\"\\");
    QTest::newRow("other escape") << QByteArray("\\q") << QByteArray("q");
    // A backslash with nothing after it is kept, so the function must not read past the end.
    QTest::newRow("trailing backslash") << QByteArray("ab\\") << QByteArray("ab\\");
}

void TestFileHeader::unquote()
{
    QFETCH(QByteArray, quoted);
    QFETCH(QByteArray, bytes);
    // The result is compared as bytes, because decoding to text is a later step and the bytes need
    // not form valid text.
    QCOMPARE(unquoteC(quoted), bytes);
}

void TestFileHeader::prefixesAndStatus_data()
{
    QTest::addColumn<QString>("oldIn");
    QTest::addColumn<QString>("newIn");
    QTest::addColumn<QString>("oldPath");
    QTest::addColumn<QString>("newPath");
    QTest::addColumn<QString>("display");
    QTest::addColumn<FileStatus>("status");
    // The side named /dev/null becomes empty and decides the status. The display path then comes
    // from the side that has a name.
    QTest::newRow("added") << "/dev/null" << "b/new.c" << "" << "new.c" << "new.c" << FileStatus::Added;
    QTest::newRow("deleted") << "a/old.c" << "/dev/null" << "old.c" << "" << "old.c" << FileStatus::Deleted;
    QTest::newRow("a and b") << "a/x" << "b/x" << "x" << "x" << "x" << FileStatus::Modified;
    // The usual prefixes may also be the same on both sides; a/ is dropped from each although the
    // names differ.
    QTest::newRow("a and a") << "a/x" << "a/y" << "x" << "y" << "y" << FileStatus::Modified;
    QTest::newRow("tree names") << "left/x" << "right/x" << "x" << "x" << "x" << FileStatus::Modified;
    QTest::newRow("tree names, deeper") << "old/sub/x.c" << "new/sub/x.c" << "sub/x.c" << "sub/x.c" << "sub/x.c"
                                        << FileStatus::Modified;
    // Dropping the single component would leave nothing, so both names stay whole.
    QTest::newRow("one component each") << "left" << "right" << "left" << "right" << "right"
                                        << FileStatus::Modified;
    // A folder shared by both sides is a real part of the path. Tree names are dropped when the
    // first components differ and the remainder is equal.
    QTest::newRow("same tree, other file") << "src/x" << "src/y" << "src/x" << "src/y" << "src/y"
                                           << FileStatus::Modified;
    // The remainders a/x and b/x differ, so old and new can't be taken for tree names.
    QTest::newRow("differ past the first") << "old/a/x" << "new/b/x" << "old/a/x" << "new/b/x" << "new/b/x"
                                           << FileStatus::Modified;
    // One remainder is empty and the other is x, so nothing is dropped.
    QTest::newRow("tree name, other side empty") << "left/" << "right/x" << "left/" << "right/x" << "right/x"
                                                 << FileStatus::Modified;
    // Before the leading slash there is no component to compare, so absolute paths stay whole.
    QTest::newRow("absolute paths") << "/tmp/x" << "/var/x" << "/tmp/x" << "/var/x" << "/var/x"
                                    << FileStatus::Modified;
    // A b/ on one side alone is no prefix pair, so it is kept as a folder.
    QTest::newRow("b only") << "x" << "b/x" << "x" << "b/x" << "b/x" << FileStatus::Modified;
}

void TestFileHeader::prefixesAndStatus()
{
    QFETCH(QString, oldIn);
    QFETCH(QString, newIn);
    QFETCH(QString, oldPath);
    QFETCH(QString, newPath);
    QFETCH(QString, display);
    QFETCH(FileStatus, status);
    FileBuilder b;
    setPaths(b, oldIn, newIn);
    QCOMPARE(b.file.oldPath(), oldPath);
    QCOMPARE(b.file.newPath(), newPath);
    QCOMPARE(b.file.displayPath(), display);
    QCOMPARE(b.file.status, status);
    QVERIFY(b.pathsKnown);
}

void TestFileHeader::extendedLines()
{
    // A rename keeps its status when the pair's paths arrive afterwards.
    FileBuilder rename = header("diff --git a/old.c b/new.c", {"similarity index 87%", "rename from old.c",
                                                               "rename to sub dir/new.c"});
    // The pair writes the new name with b/ in front while "rename to" writes it bare. Both must
    // arrive at the same path, here one with a space.
    pathsFromPair(rename, "--- a/old.c", "+++ b/sub dir/new.c");
    QCOMPARE(rename.file.status, FileStatus::Renamed);
    QCOMPARE(rename.file.similarity, 87);
    QCOMPARE(rename.file.newPath(), QStringLiteral("sub dir/new.c"));

    // A change of permission bits alone leaves the file Modified.
    const FileBuilder exec = header("diff --git a/run.sh b/run.sh", {"old mode 100644", "new mode 100755"});
    QCOMPARE(exec.file.oldMode, QStringLiteral("100644"));
    QCOMPARE(exec.file.newMode, QStringLiteral("100755"));
    QCOMPARE(exec.file.status, FileStatus::Modified);

    // Mode 120000 is git's mode for a symbolic link. Going from a regular file to a link changes
    // the type, which is reported as Unsupported.
    const FileBuilder typeChange = header("diff --git a/l b/l", {"old mode 100644", "new mode 120000"});
    QCOMPARE(typeChange.file.status, FileStatus::Unsupported);
    QVERIFY(typeChange.file.symlink);

    // When the mode does not change, git puts it at the end of the index line, so a link has to be
    // recognised there as well.
    const FileBuilder link = header("diff --git a/l b/l", {"index 1234567..89abcde 120000"});
    QVERIFY(link.file.symlink);
    const FileBuilder notLink = header("diff --git a/f b/f", {"index 1234567..89abcde 100644"});
    QVERIFY(!notLink.file.symlink);

    const FileBuilder added = header("diff --git a/n b/n", {"new file mode 100644"});
    QCOMPARE(added.file.status, FileStatus::Added);
    const FileBuilder deleted = header("diff --git a/n b/n", {"deleted file mode 100755"});
    QCOMPARE(deleted.file.status, FileStatus::Deleted);
    // The mode of a deleted file describes the old side, so it is stored in oldMode.
    QCOMPARE(deleted.file.oldMode, QStringLiteral("100755"));
    QVERIFY(!deleted.file.symlink);

    for (const QByteArray& l : {QByteArray("Unmerged path x"), QByteArray("Type change")})
        QCOMPARE(header("diff --git a/x b/x", {l}).file.status, FileStatus::Unsupported);
    const FileBuilder copy = header("diff --git a/x b/y", {"copy from x", "copy to y"});
    QCOMPARE(copy.file.status, FileStatus::Copied);
    QCOMPARE(copy.file.oldPath(), QStringLiteral("x"));
    QCOMPARE(copy.file.newPath(), QStringLiteral("y"));
    QVERIFY(header("diff --git a/x b/x", {"GIT binary patch"}).file.binary);
    QVERIFY(header("diff --git a/x b/x", {"Binary files a/x and b/x differ"}).file.binary);
    // The text must match to the end. A trailing blank is enough for the line not to mark the file
    // as binary.
    QVERIFY(!header("diff --git a/x b/x", {"GIT binary patch "}).file.binary);

    // These lines carry no sign to tell the sides apart. The first commit lands on the new side
    // and the second on the old.
    const FileBuilder sub = header("diff --git a/m b/m", {"Subproject commit 1111111", "Subproject commit 2222222"});
    QCOMPARE(sub.file.newSubmoduleCommit(), QStringLiteral("1111111"));
    QCOMPARE(sub.file.oldSubmoduleCommit(), QStringLiteral("2222222"));

    FileBuilder other;
    // A false result tells the caller that the line is no extended header. A hunk line gives that,
    // and so does "new file" without its mode.
    QVERIFY(!applyExtendedHeader(other, "@@ -1 +1 @@"));
    QVERIFY(!applyExtendedHeader(other, "new file"));
}

void TestFileHeader::similarity_data()
{
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<int>("similarity");
    // -1 means that no similarity was given, which keeps it apart from a real 0.
    QTest::newRow("none") << QList<QByteArray>{} << -1;
    QTest::newRow("similarity") << QList<QByteArray>{"similarity index 100%"} << 100;
    // Dissimilarity is turned round: 100 - 30 = 70.
    QTest::newRow("dissimilarity alone") << QList<QByteArray>{"dissimilarity index 30%"} << 70;
    // A similarity already stored wins over the value worked out from dissimilarity, so 60 stays
    // and 70 is not used.
    QTest::newRow("dissimilarity after similarity")
        << QList<QByteArray>{"similarity index 60%", "dissimilarity index 30%"} << 60;
    QTest::newRow("dissimilarity zero") << QList<QByteArray>{"dissimilarity index 0%"} << -1;
    QTest::newRow("blanks around") << QList<QByteArray>{"similarity index  42 % "} << 42;
    // The line is recognised although its number can't be read, so the value is 0 and not the -1
    // of a missing line.
    QTest::newRow("not a number") << QList<QByteArray>{"similarity index many%"} << 0;
}

void TestFileHeader::similarity()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(int, similarity);
    QCOMPARE(header("diff --git a/x b/y", lines).file.similarity, similarity);
}

// A "--- "/"+++ " pair after the header lines ends with the paths, display
// path and status that assigning the pair's decoded paths gives, whether or
// not it names the paths of the "diff --git" line again.
void TestFileHeader::pairAfterHeader_data()
{
    QTest::addColumn<QByteArray>("opening");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QByteArray>("minus");
    QTest::addColumn<QByteArray>("plus");
    QTest::addColumn<QString>("displayPath");

    using Lines = QList<QByteArray>;
    QTest::newRow("same paths") << QByteArray("diff --git a/src/x.c b/src/x.c") << Lines{} << QByteArray("--- a/src/x.c")
                                << QByteArray("+++ b/src/x.c") << "src/x.c";
    // The tab and the time after it must be ignored when the pair is compared with the opening
    // line; both sides still name x.
    QTest::newRow("timestamps after a tab")
        << QByteArray("diff --git a/x b/x") << Lines{} << QByteArray("--- a/x\t2024-01-01 10:00:00")
        << QByteArray("+++ b/x\t2024-01-02 10:00:00") << "x";
    QTest::newRow("a/a/x") << QByteArray("diff --git a/a/x b/a/x") << Lines{} << QByteArray("--- a/a/x")
                           << QByteArray("+++ b/a/x") << "a/x";
    QTest::newRow("rename with changes")
        << QByteArray("diff --git a/old.c b/new.c") << Lines{"similarity index 90%", "rename from old.c", "rename to new.c"}
        << QByteArray("--- a/old.c") << QByteArray("+++ b/new.c") << "new.c";
    // With the "rename to" line absent, the new path comes from the opening line and then from the
    // pair.
    QTest::newRow("rename from only")
        << QByteArray("diff --git a/old.c b/new.c") << Lines{"rename from old.c"} << QByteArray("--- a/old.c")
        << QByteArray("+++ b/new.c") << "new.c";
    // When the pair disagrees with the opening line, the pair wins, so the file is shown as y.
    QTest::newRow("pair names other paths") << QByteArray("diff --git a/x b/x") << Lines{} << QByteArray("--- a/y")
                                            << QByteArray("+++ b/y") << "y";
    // The opening line gave both sides a name, yet the pair must empty the old one.
    QTest::newRow("new file") << QByteArray("diff --git a/n.c b/n.c") << Lines{"new file mode 100644"}
                              << QByteArray("--- /dev/null") << QByteArray("+++ b/n.c") << "n.c";
    QTest::newRow("deleted file") << QByteArray("diff --git a/d.c b/d.c") << Lines{"deleted file mode 100644"}
                                  << QByteArray("--- a/d.c") << QByteArray("+++ /dev/null") << "d.c";
    QTest::newRow("copy keeps its status") << QByteArray("diff --git a/x b/y") << Lines{"copy from x", "copy to y"}
                                           << QByteArray("--- a/x") << QByteArray("+++ b/y") << "y";
    QTest::newRow("non-ASCII path") << QByteArray("diff --git a/caf\xC3\xA9 b/caf\xC3\xA9") << Lines{}
                                    << QByteArray("--- a/caf\xC3\xA9") << QByteArray("+++ b/caf\xC3\xA9")
                                    << QStringLiteral("caf\u00E9");
    QTest::newRow("quoted paths") << QByteArray("diff --git \"a/t\\tx\" \"b/t\\tx\"") << Lines{}
                                  << QByteArray("--- \"a/t\\tx\"") << QByteArray("+++ \"b/t\\tx\"") << "t\tx";
    QTest::newRow("no prefixes") << QByteArray("diff --git x.c x.c") << Lines{} << QByteArray("--- x.c")
                                 << QByteArray("+++ x.c") << "x.c";
    // The opening line has an option but no operand, so the pair supplies the first paths this
    // file gets.
    QTest::newRow("paths unknown before") << QByteArray("diff -u") << Lines{} << QByteArray("--- a/x")
                                          << QByteArray("+++ b/x") << "x";
}

void TestFileHeader::pairAfterHeader()
{
    QFETCH(QByteArray, opening);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, minus);
    QFETCH(QByteArray, plus);
    QFETCH(QString, displayPath);
    FileBuilder viaPair;
    FileBuilder viaDecode;
    // Both builders go through the same opening and extended lines, so a difference afterwards can
    // come only from how the pair was applied.
    for (FileBuilder* b : {&viaPair, &viaDecode}) {
        openFileHeader(*b, opening, 0);
        for (const QByteArray& l : lines)
            applyExtendedHeader(*b, l);
    }
    pathsFromPair(viaPair, minus, plus);
    // This is the reference: decode each line by itself, then assign both paths, with no use of
    // what the opening line already gave.
    setPaths(viaDecode, pathFromPairLine(minus), pathFromPairLine(plus));
    QCOMPARE(viaPair.file.oldPath(), viaDecode.file.oldPath());
    QCOMPARE(viaPair.file.newPath(), viaDecode.file.newPath());
    QCOMPARE(viaPair.file.displayPath(), viaDecode.file.displayPath());
    QCOMPARE(viaPair.file.status, viaDecode.file.status);
    QCOMPARE(viaPair.pathsKnown, viaDecode.pathsKnown);
    // The fixed path guards against both ways being wrong in the same manner, which comparing them
    // with each other would not show.
    QCOMPARE(viaPair.file.displayPath(), displayPath);
}

QTEST_GUILESS_MAIN(TestFileHeader)
#include "test_fileheader.moc"
