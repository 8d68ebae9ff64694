// What the file header line and the file tree row show of a change
// without lines: a binary file's sizes from git's literal blocks, and the
// mode change of a file that only became executable. Fixtures by git.

#include "fixtures.h"
#include "viewerharness.h"

#include "diffview/diffpane.h"
#include "filetree/filetreemodel.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QTreeView>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;

namespace {

// The tree row whose name is `name`, searched depth first.
QModelIndex rowNamed(const QAbstractItemModel* model, const QString& name, const QModelIndex& parent = {})
{
    // A row is tested before its children and the first match wins, so a folder with the wanted
    // name hides a deeper file with the same name.
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex idx = model->index(r, 0, parent);
        if (idx.data(FileTreeModel::NameRole).toString() == name)
            return idx;
        if (const QModelIndex found = rowNamed(model, name, idx); found.isValid())
            return found;
    }
    // An invalid index means that no row matched; callers test isValid() before they read roles
    // from it.
    return {};
}

// The pane's header line: its label that names `path`.
QString headerLine(const Quillmere& viewer, const QString& path)
{
    // The match is a substring of the label's text and the first such label is taken, so `path`
    // must be distinctive within the pane.
    for (const QLabel* label : viewer.findChild<DiffPane*>()->findChildren<QLabel*>())
        if (label->text().contains(path))
            return label->text();
    return {};
}

}  // namespace

// The test functions share one repository and only read its history: HEAD adds the logo, HEAD~1
// makes the tool executable, HEAD~2 is the base. A commit added on top would shift the revisions
// they name.
class TestRowDetails : public QObject {
    Q_OBJECT
    GitRepo m_repo;

private slots:
    void init() { useTemporarySettings({}); }

    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        QVERIFY(m_repo.write("tool.sh", "echo tool\n"));
        QVERIFY(m_repo.commitAll("base"));
        QFile tool(m_repo.file("tool.sh"));
        // The new bits are added to the present ones, so git sees the same content and only the
        // mode going from 100644 to 100755.
        QVERIFY(tool.setPermissions(tool.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        QVERIFY(m_repo.commitAll("Make the tool executable"));
        // The length is given because the literal holds NUL bytes, where a plain C string would
        // end. The NULs also make git take the file for binary.
        QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        // 16 bytes of header and 100 of filling give the 116 bytes that binarySizes() expects.
        png += QByteArray(100, '\0');
        QVERIFY(m_repo.write("logo.png", png));
        QVERIFY(m_repo.commitAll("Add a logo"));
    }

    void modeOnlyChange()
    {
        // With -1 the patch holds just the commit at HEAD~1, so the mode change is its single
        // file.
        const QString path = m_repo.writeScratch("mode.patch", m_repo.git({"format-patch", "--stdout", "-1", "HEAD~1"}));
        ViewerHarness h(path);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        const QString mode = QStringLiteral("mode 100644 \u2192 100755");
        QCOMPARE(headerLine(*h.viewer(), "tool.sh"), QStringLiteral("M  tool.sh  \u00B7  ") + mode
                                                           + QStringLiteral("  \u00B7  1 / 1"));
        const QAbstractItemModel* tree = h.viewer()->findChild<QTreeView*>()->model();
        const QModelIndex row = rowNamed(tree, "tool.sh");
        QVERIFY(row.isValid());
        QCOMPARE(row.data(FileTreeModel::RowDetailRole).toString(), mode);
        QCOMPARE(row.data(FileTreeModel::ShortRowDetailRole).toString(), QStringLiteral("\u2192 100755"));
        QVERIFY(row.data(Qt::DisplayRole).toString().endsWith(mode));
    }

    void headerGivesWay_data()
    {
        // The label's width, as the parts that should fit in it (measured
        // in the label's font) and one pixel for the last glyph's edge.
        QTest::addColumn<QString>("width");
        // An empty text stands for a shortened path, whose exact form depends on the font.
        QTest::addColumn<QString>("shown");
        // At this width the "1 / 1" at the end is already gone: it gives way before the detail
        // does.
        QTest::newRow("all") << "letter path detail" << "M  tool.sh  \u00B7  mode 100644 \u2192 100755";
        QTest::newRow("a pixel less: the detail goes") << "letter path detail -1" << "M  tool.sh";
        QTest::newRow("letter and path") << "letter path" << "M  tool.sh";
        QTest::newRow("a pixel less: the letter goes") << "letter path -1" << "tool.sh";
        QTest::newRow("the path alone") << "path" << "tool.sh";
        QTest::newRow("the path shortens last") << "path -12" << "";
    }

    void headerGivesWay()
    {
        QFETCH(QString, width);
        QFETCH(QString, shown);
        const QString path = m_repo.writeScratch("mode.patch", m_repo.git({"format-patch", "--stdout", "-1", "HEAD~1"}));
        ViewerHarness h(path);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        QLabel* header = nullptr;
        // There is no break, so the last label that starts with this text is the one tested.
        for (QLabel* label : h.viewer()->findChild<DiffPane*>()->findChildren<QLabel*>())
            header = label->text().startsWith(QStringLiteral("M  tool.sh")) ? label : header;
        QVERIFY(header);
        const QString tip = header->toolTip();
        const QFontMetrics m(header->font());
        // The label's own margins are added first, so that the parts measure the room left for
        // text.
        int w = 1 + header->width() - header->contentsRect().width();
        // A part that is no name is a number of pixels: "path -12" leaves the path's width + 1 -
        // 12, which is 11 pixels too few.
        for (const QString& part : width.split(QLatin1Char(' ')))
            w += part == "letter" ? m.horizontalAdvance(QStringLiteral("M  "))
                : part == "path" ? m.horizontalAdvance(QStringLiteral("tool.sh"))
                : part == "detail" ? m.horizontalAdvance(QStringLiteral("  \u00B7  mode 100644 \u2192 100755"))
                : part.toInt();
        // The text is read back with no event loop in between, so the label has to refit it during
        // the resize itself.
        header->resize(w, header->height());
        if (shown.isEmpty()) {
            // Shortened in its middle: its ends kept around an ellipsis.
            QVERIFY2(header->text().contains(QChar(0x2026)), qPrintable(header->text()));
            QVERIFY(header->text().size() < QStringLiteral("tool.sh").size());
        } else {
            QCOMPARE(header->text(), shown);
        }
        QVERIFY(m.horizontalAdvance(header->text()) <= header->contentsRect().width());
        // The tip keeps the whole line.
        QCOMPARE(header->toolTip(), tip);
        QVERIFY(tip.contains(QStringLiteral("tool.sh  \u00B7  mode 100644 \u2192 100755")));
    }

    void binarySizes_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("status");
        // A literal block states the size of the unpacked content, which the header line shows.
        QTest::newRow("added, literal") << QStringList{"format-patch", "--binary", "--stdout", "-1", "HEAD"}
                                        << QStringLiteral("A  logo.png  \u00B7  116 bytes  \u00B7  1 / 1") << "Binary";
        // Without --binary git only says that the files differ, so there is no size to show.
        QTest::newRow("no binary patch: no size") << QStringList{"diff", "HEAD~1", "HEAD"}
                                                  << QStringLiteral("A  logo.png  \u00B7  1 / 1") << "Binary";
    }

    void binarySizes()
    {
        QFETCH(QStringList, command);
        const QString path = m_repo.writeScratch("binary.patch", m_repo.git(command));
        ViewerHarness h(path);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        QTEST(headerLine(*h.viewer(), "logo.png"), "header");
        // The status line under it still says what kind of file it is.
        QFETCH(QString, status);
        bool statusShown = false;
        // Hidden labels don't count, even if they hold the same text.
        for (const QLabel* label : h.viewer()->findChild<DiffPane*>()->findChildren<QLabel*>())
            statusShown = statusShown || (label->isVisible() && label->text() == status);
        QVERIFY(statusShown);
        // The tree row keeps its "[binary]" mark and no other detail.
        const QModelIndex row = rowNamed(h.viewer()->findChild<QTreeView*>()->model(), "logo.png");
        QVERIFY(row.isValid());
        // This holds for both data rows, also where the header line shows 116 bytes.
        QCOMPARE(row.data(FileTreeModel::RowDetailRole).toString(), QString());
        QVERIFY(row.data(Qt::DisplayRole).toString().endsWith(QStringLiteral("[binary]")));
    }
};

QTEST_MAIN(TestRowDetails)
#include "test_rowdetails.moc"
