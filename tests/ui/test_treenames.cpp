// Names in the file tree at its default width, in a real viewer over a
// patch made by git with the names that crowd a tree: locale files, and
// Java files whose names differ only at their end, with counts in the
// thousands. A name that fits beside its letter is drawn whole, its
// counts and squares giving way; folder arrows follow the scale; the
// tool-tip keeps the whole path and counts.

#include "fixtures.h"
#include "viewerharness.h"

#include "filetree/diffstatdelegate.h"
#include "filetree/filetreemodel.h"
#include "filetree/rowgeometry.h"
#include "theme/theme.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;
using patch::test::numberedLines;
using patch::test::parseNumstat;

namespace {

// Builds a git repository of two commits once, saves their diff as a patch, and opens a new viewer
// over that patch in each test. The name test compares a grab of the tree, pixel by pixel, with
// rows the same delegate paints without counts. The arrow test opens and closes folders and
// measures the ink in the cell beside each one. The tool-tip test reads only the model. All three
// take their rows from one recursive walk of the model, so they also get rows the view is not
// showing.
const QString kJava = QStringLiteral("src/main/java/com/example/");

// Lists rows depth first, each parent before its children, through column 0. It asks the model,
// not the view, so rows under a closed folder are listed as well, and a caller that needs a place
// on screen must allow for an empty visualRect.
void collect(const QAbstractItemModel* model, const QModelIndex& parent, QModelIndexList& out)
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex idx = model->index(r, 0, parent);
        out << idx;
        collect(model, idx, out);
    }
}

// `index`'s row painted by `delegate` as the view would, alone on the
// view's base colour, with only its name, letter and kind.
QImage nameAlone(const QAbstractItemDelegate* delegate, const QModelIndex& index, const QRect& rect, bool selected,
                 bool dark)
{
    // A stand-alone item gets five roles copied from the real index. The added and removed roles
    // stay unset, so the delegate has no counts to read from it.
    QStandardItemModel model;
    auto* item = new QStandardItem;
    for (const int role : {int(FileTreeModel::NameRole), int(FileTreeModel::KindRole), int(FileTreeModel::StatusRole),
                           int(FileTreeModel::FileIndexRole), int(Qt::DisplayRole)})
        item->setData(index.data(role), role);
    model.appendRow(item);
    QStyleOptionViewItem option;
    // The row moves to the origin because the image holds nothing else; the caller crops the grab
    // from the row's own corner to match.
    option.rect = QRect(QPoint(0, 0), rect.size());
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    // The format must be the one the grab is converted to: QImage's comparison treats images of
    // different formats as unequal.
    QImage image(rect.size(), QImage::Format_RGB32);
    image.fill(window(dark));
    QPainter painter(&image);
    delegate->paint(&painter, option, model.index(0, 0));
    return image;
}

// The bounding box of what differs from `background` inside `area`.
QRect inkBox(const QImage& image, const QRect& area, const QColor& background)
{
    // A null rectangle united with one pixel becomes that pixel, so the box needs no starting
    // value. Where nothing differs from the background it stays 0 by 0.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).rgb() != background.rgb())
                box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

class TestTreeNames : public QObject {
    Q_OBJECT
    GitRepo m_repo;
    // Path of the patch file, written once by initTestCase and only read by the tests.
    QString m_patch;

private slots:
    void init() { useTemporarySettings({}); }

    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        // These three go from 567 old lines to 1234 new ones, which gives the wide counts +1234
        // and −567 that compete with the names for room.
        const QStringList big{"po/zh_TW.po", kJava + "MyFirstOne.java", kJava + "MyFirstOther.java"};
        for (const QString& path : big)
            QVERIFY(m_repo.write(path, numberedLines(567, "old")));
        QVERIFY(m_repo.write("po/pt_BR.po", numberedLines(20, "old")));
        QVERIFY(m_repo.write("README", "a\n"));
        QVERIFY(m_repo.commitAll("base"));
        for (const QString& path : big)
            QVERIFY(m_repo.write(path, numberedLines(1234, "new")));
        QVERIFY(m_repo.write("po/pt_BR.po", numberedLines(20, "new")));
        QVERIFY(m_repo.write("README", "b\n"));
        QVERIFY(m_repo.commitAll("Translations and the first two classes"));
        const QByteArray diff = m_repo.git({"diff", "HEAD~1", "HEAD"});
        m_patch = m_repo.writeScratch("names.patch", diff);
        // The counts the rows are about, as git counts them.
        int thousands = 0;
        // Each matching row adds 1. README and pt_BR.po have other counts, so 3 means git paired
        // no old line with a new one in the big files.
        for (const auto& row : parseNumstat(m_repo.git({"diff", "--numstat", "HEAD~1", "HEAD"})))
            thousands += row.added == 1234 && row.removed == 567;
        QCOMPARE(thousands, 3);
    }

    void namesWholeAtTheDefaultWidth_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("dark");
        QTest::newRow("1, light") << 1.0 << false;
        QTest::newRow("1.5, dark") << 1.5 << true;
        QTest::newRow("2, light") << 2.0 << false;
    }

    void namesWholeAtTheDefaultWidth()
    {
        QFETCH(double, factor);
        QFETCH(bool, dark);
        const UiScale s{factor};
        ViewerHarness h(m_patch, QSize(s.px(1000), s.px(700)), dark ? 1 : 0, factor);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        auto* view = h.viewer()->findChild<QTreeView*>();
        QVERIFY(view && view->isVisible());
        const auto* delegate = qobject_cast<const DiffstatDelegate*>(view->itemDelegate());
        QVERIFY(delegate);
        const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QFontMetrics names(uiFont(s));
        const QFontMetrics counts(smallUiFont(s));
        // The width is doubled before rounding: a digit 6.6 wide gives 13, where rounding first
        // would give 14.
        const int letter = qRound(delegate->digitWidth() * 2) + s.px(4);
        // Five squares, the four gaps between them and 10 of spacing: 20 + 4 + 10 = 34 at factor
        // 1.
        const int squares = 5 * s.px(4) + 4 * s.px(1) + s.px(10);

        QModelIndexList rows;
        collect(view->model(), {}, rows);
        QStringList whole;
        int crowded = 0;
        for (const QModelIndex& idx : rows) {
            if (idx.data(FileTreeModel::KindRole).toInt() != int(PathNodeKind::FileNode))
                continue;
            const QString name = idx.data(FileTreeModel::NameRole).toString();
            const QRect rect = view->visualRect(idx);
            // A row 200 wide at factor 1 leaves 200 - 1 - 8 = 191 for its parts. A hidden row has
            // width 0, so its room is negative and the check below skips it.
            const int room = rect.width() - 1 - 2 * s.px(4);
            const int nameWidth = names.horizontalAdvance(name);
            if (letter + nameWidth > room)
                continue;
            // The name and its letter, painted as they are when the row
            // shows nothing else.
            const bool selected = view->selectionModel()->isSelected(idx);
            const QImage alone = nameAlone(delegate, idx, rect, selected, dark);
            // The comparison stops where the name ends. Counts and squares may follow in the grab
            // but not in the lone row, so a wider crop would differ; a count drawn over the name
            // still shows up.
            const int end = s.px(4) + letter + nameWidth;
            QCOMPARE(shot.copy(rect.left(), rect.top(), end, rect.height()), alone.copy(0, 0, end, rect.height()));
            whole << name;
            const int added = idx.data(FileTreeModel::AddedRole).toInt();
            const int removed = idx.data(FileTreeModel::RemovedRole).toInt();
            // Adds 1 when letter, name, counts, gap and squares together exceed the room. With
            // room 191, 20 + 100 + 60 + 6 + 34 = 220 counts as crowded.
            crowded += letter + nameWidth + counts.horizontalAdvance(countsText(added, removed, false)) + s.px(6)
                    + squares > room;
        }
        // The rows the tree used to cut: each is drawn whole, and for some
        // the counts had to give way.
        for (const char* name : {"zh_TW.po", "MyFirstOne.java", "MyFirstOther.java"})
            QVERIFY2(whole.contains(QLatin1String(name)), name);
        QVERIFY2(crowded > 0, "no row was too narrow for all its parts");
    }

    void toolTipKeepsPathAndCounts()
    {
        ViewerHarness h(m_patch);
        QVERIFY(h.load());
        auto* view = h.viewer()->findChild<QTreeView*>();
        QModelIndexList rows;
        collect(view->model(), {}, rows);
        int checked = 0;
        for (const QModelIndex& idx : rows) {
            if (idx.data(FileTreeModel::NameRole).toString() != QLatin1String("MyFirstOther.java"))
                continue;
            const QString tip = idx.data(Qt::ToolTipRole).toString();
            QVERIFY2(tip.contains(kJava + "MyFirstOther.java"), qPrintable(tip));
            // The sign before 567 is U+2212, not a hyphen. The escape takes exactly four hex
            // digits, so the digits of the count are not swallowed.
            QVERIFY2(tip.contains(QStringLiteral("+1234 \u2212567")), qPrintable(tip));
            ++checked;
        }
        // Without this the test would pass when the loop found no such file.
        QCOMPARE(checked, 1);
    }

    void folderArrowsFollowTheScale_data()
    {
        QTest::addColumn<double>("factor");
        QTest::newRow("1") << 1.0;
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
    }

    void folderArrowsFollowTheScale()
    {
        QFETCH(double, factor);
        const UiScale s{factor};
        ViewerHarness h(m_patch, QSize(s.px(1000), s.px(700)), 0, factor);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        auto* view = h.viewer()->findChild<QTreeView*>();
        QCOMPARE(view->indentation(), s.px(12));
        QModelIndexList rows;
        collect(view->model(), {}, rows);
        const int size = folderArrowSize(s);
        int folders = 0;
        for (const bool expanded : {true, false}) {
            for (const QModelIndex& idx : rows) {
                // Files have no arrow, and a selected row may not have the plain background that
                // inkBox measures against.
                if (view->model()->rowCount(idx) == 0 || view->selectionModel()->isSelected(idx))
                    continue;
                view->setExpanded(idx, expanded);
                const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const QRect rect = view->visualRect(idx);
                if (!rect.isValid())
                    continue;
                // The view indents a row's rectangle by its depth, so the folder's own arrow lies
                // in the one indentation step just left of it.
                const QRect cell(rect.left() - view->indentation(), rect.top(), view->indentation(), rect.height());
                const QRect box = inkBox(shot, cell, window(false));
                // Antialiased edges may add a pixel on either side.
                const QSize want = expanded ? QSize(size, size / 2) : QSize(size / 2, size);
                QVERIFY2(std::abs(box.width() - want.width()) <= 1 && std::abs(box.height() - want.height()) <= 1,
                         qPrintable(QStringLiteral("%1x%2").arg(box.width()).arg(box.height())));
                ++folders;
                // Opened again at once, so that folders further down the list are still visible
                // when their turn comes.
                view->setExpanded(idx, true);
            }
        }
        // Both states add to the count, so one folder measured open and closed is enough.
        QVERIFY(folders >= 2);
    }
};

QTEST_MAIN(TestTreeNames)
#include "test_treenames.moc"
