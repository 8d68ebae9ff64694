// Status letters, names and the one-line detail of a file record.

#include "scan/labels.h"

#include <QTest>

using namespace patch;

namespace {

// Leaves the other fields at their defaults, so a row sets only what its expected text depends on.
DiffFile withStatus(FileStatus status)
{
    DiffFile f;
    f.status = status;
    return f;
}

}  // namespace

// addColumn, the row stream and QFETCH carry these types by metatype. The macro has to stand
// outside any namespace, hence the qualified names.
Q_DECLARE_METATYPE(patch::DiffFile)
Q_DECLARE_METATYPE(patch::FileStatus)

class TestLabels : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by the _data suffix: the data slot fills the table, then its partner
    // runs once for each row.
    void letterAndName_data();
    void letterAndName();
    void detail_data();
    void detail();
};

void TestLabels::letterAndName_data()
{
    QTest::addColumn<FileStatus>("status");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("name");
    QTest::newRow("added") << FileStatus::Added << "A" << "Added";
    QTest::newRow("modified") << FileStatus::Modified << "M" << "Modified";
    QTest::newRow("deleted") << FileStatus::Deleted << "D" << "Deleted";
    QTest::newRow("renamed") << FileStatus::Renamed << "R" << "Renamed";
    QTest::newRow("copied") << FileStatus::Copied << "C" << "Copied";
    QTest::newRow("unsupported") << FileStatus::Unsupported << "U" << "Unsupported";
    QTest::newRow("unknown") << FileStatus::Unknown << "?" << "Unknown";
    // A value cast from outside the named statuses has to get the same fallback as Unknown.
    QTest::newRow("out of range") << static_cast<FileStatus>(77) << "?" << "Unknown";
}

void TestLabels::letterAndName()
{
    QFETCH(FileStatus, status);
    QFETCH(QString, letter);
    QFETCH(QString, name);
    QCOMPARE(statusLetter(status), letter);
    QCOMPARE(statusName(status), name);
}

void TestLabels::detail_data()
{
    QTest::addColumn<DiffFile>("file");
    QTest::addColumn<QString>("detail");
    // The parse failure is an argument of fileDetailText, not a field of the record, so it has its
    // own column.
    QTest::addColumn<bool>("parseFailed");

    QTest::newRow("plain modified") << withStatus(FileStatus::Modified) << "Modified" << false;
    QTest::newRow("unknown") << DiffFile() << "Unknown" << false;
    DiffFile added = withStatus(FileStatus::Added);
    added.added = 12;
    QTest::newRow("added text") << added << "12 lines" << false;
    DiffFile oneLine = withStatus(FileStatus::Added);
    oneLine.added = 1;
    QTest::newRow("added, one line") << oneLine << "1 line" << false;
    // A count of zero is still spelled out for an added file, in the plural.
    DiffFile empty = withStatus(FileStatus::Added);
    QTest::newRow("added, empty") << empty << "0 lines" << false;
    // The count of 12 is still set here, but Binary takes the place of "12 lines". Streaming
    // copied the record, so the earlier row keeps its text.
    added.binary = true;
    QTest::newRow("added binary") << added << "Binary" << false;

    DiffFile renamed = withStatus(FileStatus::Renamed);
    QTest::newRow("rename without similarity") << renamed << "Renamed" << false;
    renamed.similarity = 100;
    QTest::newRow("pure rename") << renamed << QStringLiteral("Renamed \u00B7 100%") << false;
    // The percentage belongs to the name and follows a dot with single spaces; separate parts are
    // joined by a dot with two spaces on each side.
    renamed.whitespaceOnly = true;
    QTest::newRow("rename with white space")
        << renamed << QStringLiteral("Renamed \u00B7 100%  \u00B7  Whitespace-only changes") << false;

    DiffFile copied = withStatus(FileStatus::Copied);
    // The %1 in the path must come out as it stands, not be filled as a QString::arg place marker.
    // The similarity of 90 does not show for a copy.
    copied.setPaths(QStringLiteral("%1 src.c"), QStringLiteral("copy.c"), QStringLiteral("copy.c"));
    copied.similarity = 90;
    QTest::newRow("copy names its source") << copied << QStringLiteral("Copied from %1 src.c") << false;
    copied.binary = true;
    QTest::newRow("binary copy") << copied << QStringLiteral("Binary  \u00B7  Copied from %1 src.c") << false;

    DiffFile mode = withStatus(FileStatus::Modified);
    mode.oldMode = "100644";
    mode.newMode = "100755";
    QTest::newRow("executable bit") << mode << QStringLiteral("mode 100644 \u2192 100755") << false;
    // QString::arg would read %20 as a place marker, so this checks that mode text is inserted
    // verbatim.
    mode.oldMode = "%20644";
    mode.newMode = "NEW";
    QTest::newRow("mode text is not a template") << mode << QStringLiteral("mode %20644 \u2192 NEW") << false;

    DiffFile sub = withStatus(FileStatus::Added);
    // The commit is cut to its first seven digits, and the unset old one reads "(none)". With only
    // a new mode set, no mode part appears.
    sub.setNewSubmoduleCommit("0123456789abcdef0123456789abcdef01234567");
    sub.newMode = "160000";
    QTest::newRow("new submodule")
        << sub << QStringLiteral("Subproject (none) \u2192 0123456  \u00B7  0 lines") << false;

    // Unsupported stays in front of the other parts, whereas Modified gives way to them, as in the
    // mode rows above.
    DiffFile link = withStatus(FileStatus::Unsupported);
    link.oldMode = "100644";
    link.newMode = "120000";
    link.symlink = true;
    QTest::newRow("type change")
        << link << QStringLiteral("Unsupported  \u00B7  mode 100644 \u2192 120000  \u00B7  Symlink") << false;

    DiffFile flags = withStatus(FileStatus::Modified);
    flags.lineEndingOnly = true;
    flags.truncated = true;
    QTest::newRow("line endings, truncated") << flags << QStringLiteral("Line-ending only  \u00B7  Truncated") << false;
    // Starts from a fresh record, so the two flags set above don't leak into this row.
    flags = withStatus(FileStatus::Modified);
    flags.noTextChanges = true;
    QTest::newRow("no text changes, parse error") << flags << QStringLiteral("No text changes  \u00B7  Parse error") << true;

    DiffFile only;
    only.setNote("Only in left: gone.txt");
    QTest::newRow("only in entry") << only << "Only in left: gone.txt" << false;
    DiffFile refused = withStatus(FileStatus::Unsupported);
    refused.setNote("Combined diffs (@@@) are not supported");
    QTest::newRow("refused") << refused << "Combined diffs (@@@) are not supported" << false;
    // A note follows "Parse error" after a single-spaced dot; without a note, as above, the error
    // comes last as a part of its own.
    DiffFile broken = withStatus(FileStatus::Modified);
    broken.setNote("Bad %1 row");
    QTest::newRow("parse error with note") << broken << QStringLiteral("Parse error \u00B7 Bad %1 row") << true;
}

void TestLabels::detail()
{
    QFETCH(DiffFile, file);
    QFETCH(QString, detail);
    QFETCH(bool, parseFailed);
    // The whole string is compared, so the order of the parts and the spacing around the dots are
    // checked too.
    QCOMPARE(fileDetailText(file, parseFailed), detail);
}

QTEST_GUILESS_MAIN(TestLabels)
#include "test_labels.moc"
