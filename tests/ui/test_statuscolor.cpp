// The colour of a file's status letter in the file tree.

#include "filetree/diffstatdelegate.h"

#include <QTest>

using namespace patch::ui;
using patch::FileStatus;

// Checks statusColor() against exact colours for chosen mixes of file status, light or dark theme,
// and selection. Qt Test calls statusColors_data() to fill the table, then statusColors() once for
// each row. The metatype declaration lets FileStatus be a column of that table.
Q_DECLARE_METATYPE(FileStatus)

class TestStatusColor : public QObject {
    Q_OBJECT
private slots:
    void statusColors_data();
    void statusColors();
};

void TestStatusColor::statusColors_data()
{
    // Each row below streams its values in this column order, and QFETCH finds them by these names
    // and types.
    QTest::addColumn<FileStatus>("status");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("expected");

    QTest::newRow("added light") << FileStatus::Added << false << false << "#1B5E20";
    QTest::newRow("added dark") << FileStatus::Added << true << false << "#81C784";
    // Selection turns the light theme's dark green #1B5E20 into a pale one.
    QTest::newRow("added light selected") << FileStatus::Added << false << true << "#B7DFB8";
    QTest::newRow("modified light") << FileStatus::Modified << false << false << "#0D47A1";
    QTest::newRow("modified light selected") << FileStatus::Modified << false << true << "#B1DAFA";
    QTest::newRow("deleted dark") << FileStatus::Deleted << true << false << "#E57373";
    QTest::newRow("deleted light selected") << FileStatus::Deleted << false << true << "#F5CBCB";
    QTest::newRow("renamed light") << FileStatus::Renamed << false << false << "#9A4D00";
    QTest::newRow("renamed dark selected") << FileStatus::Renamed << true << true << "#F0D19B";
    QTest::newRow("copied dark") << FileStatus::Copied << true << false << "#E0A030";
    QTest::newRow("unknown light") << FileStatus::Unknown << false << false << "#575757";
    QTest::newRow("unknown dark") << FileStatus::Unknown << true << false << "#BDBDBD";
    // The row's name leaves out the theme: dark is false here.
    QTest::newRow("unknown selected") << FileStatus::Unknown << false << true << "#FFFFFF";
    QTest::newRow("unsupported dark selected") << FileStatus::Unsupported << true << true << "#FFFFFF";
}

void TestStatusColor::statusColors()
{
    QFETCH(FileStatus, status);
    QFETCH(bool, dark);
    QFETCH(bool, selected);
    QFETCH(QString, expected);
    // QColor equality also compares alpha and colour spec, so statusColor() must return an opaque
    // RGB colour, as parsing "#RRGGBB" does.
    QCOMPARE(statusColor(status, dark, selected), QColor(expected));
}

QTEST_MAIN(TestStatusColor)
#include "test_statuscolor.moc"
