// The texts of a copied selection and of a copied hunk, built from the rows
// a model shows in either layout.

#include "diffview/diffrowmodel.h"
#include "diffview/rowcopy.h"
#include "support/signfile.h"

#include <QTest>

using namespace patch;
using namespace patch::ui;
using patch::test::fileFromSigns;

namespace {

// Row i of a file from signs reads as its sign and i: " 0", "-1", "+2".
struct RowsCase {
    const char* name;
    QStringList hunks;
    bool split;
    QList<int> rows;  // display rows, as a selection lists them
    bool withPrefixes;
    QString expected;
};

const QList<RowsCase> kRowsCases = {
    {"unified lines", {" -+"}, false, {1, 2, 3}, false, " 0\n-1\n+2"},
    {"unified lines with prefixes", {" -+"}, false, {1, 2, 3}, true, "  0\n--1\n++2"},
    {"in row order, each once", {" -+"}, false, {3, 1, 1}, false, " 0\n+2"},
    {"a header by its label", {" -+", "+"}, false, {4, 5}, false, "@@ hunk 1 @@\n+3"},
    {"split pairs joined by a tab", {" -+"}, true, {1, 2}, false, " 0\t 0\n-1\t+2"},
    {"split pairs with prefixes", {" -+"}, true, {2}, true, "--1\t++2"},
    {"split one side only", {"--"}, true, {1, 2}, false, "-0\n-1"},
    {"split added side only", {"++"}, true, {1}, true, "++0"},
    {"rows out of range", {" "}, false, {7, -1}, false, ""},
};

}  // namespace

class TestRowCopy : public QObject {
    Q_OBJECT
private slots:
    void rows_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < kRowsCases.size(); ++i)
            QTest::newRow(kRowsCases.at(i).name) << i;
    }

    void rows()
    {
        QFETCH(int, index);
        const RowsCase& c = kRowsCases.at(index);
        const FileRows file = fileFromSigns(c.hunks);
        DiffRowModel model;
        ViewState view;
        view.mode = c.split ? ViewMode::Split : ViewMode::Unified;
        model.setContent(&file, view, {});
        QCOMPARE(copiedRows(model, c.rows, c.split, c.withPrefixes), c.expected);
    }

    void hunk()
    {
        FileRows file = fileFromSigns({" -+", "- "});
        DiffRowModel model;
        model.setContent(&file, ViewState{}, {});
        QCOMPARE(copiedHunk(model, 0), QStringLiteral("@@ hunk 0 @@\n  0\n--1\n++2"));
        QCOMPARE(copiedHunk(model, 1), QStringLiteral("@@ hunk 1 @@\n--3\n  4"));
        QCOMPARE(copiedHunk(model, 2), QString());
        QCOMPARE(copiedHunk(model, -1), QString());
        // A last line without newline is followed by the patch's marker.
        file.rows[2].noNewlineAtEnd = true;
        model.setContent(&file, ViewState{}, {});
        QCOMPARE(copiedHunk(model, 0), QStringLiteral("@@ hunk 0 @@\n  0\n--1\n++2\n\\ No newline at end of file"));
        // The split layout shows the same hunk.
        ViewState split;
        split.mode = ViewMode::Split;
        model.setContent(&file, split, {});
        QCOMPARE(copiedHunk(model, 1), QStringLiteral("@@ hunk 1 @@\n--3\n  4"));
    }
};

QTEST_MAIN(TestRowCopy)
#include "test_rowcopy.moc"
