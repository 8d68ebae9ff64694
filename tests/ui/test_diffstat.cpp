// Painting of file tree rows, checked on the pixels of rendered rows: the
// change bar's squares and slots, the status letter's colour, the selection
// and hover fills, and the room kept free for the bar.

#include "document/pathtree.h"
#include "filetree/diffstatdelegate.h"
#include "filetree/filetreemodel.h"
#include "theme/changeshades.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

using namespace patch;
using namespace patch::ui;

// Lets a test column have the type FileStatus, as in statusLetterColour_data(). The macro has to
// stand outside every namespace.
Q_DECLARE_METATYPE(FileStatus)

namespace {

struct Row {
    PathNodeKind kind = PathNodeKind::FileNode;
    FileStatus status = FileStatus::Modified;
    int green = 0;
    int red = 0;
    int added = 0;
    int removed = 0;
    bool binary = false;
    QString name = QStringLiteral("file.c");
};

// Tests fill this by position, as in {dark, 1.0, true} for a selected row, so the order of the
// fields matters to them.
struct Look {
    bool dark = true;
    double factor = 1.0;
    bool selected = false;
    bool hovered = false;
};

// Renders one row the way the view does: over the view's base colour.
QImage render(const Row& row, int width, const Look& look = {})
{
    QStandardItemModel model;
    auto* item = new QStandardItem;
    item->setData(row.name, Qt::DisplayRole);
    item->setData(row.name, FileTreeModel::NameRole);
    item->setData(int(row.kind), FileTreeModel::KindRole);
    item->setData(int(row.status), FileTreeModel::StatusRole);
    item->setData(row.green, FileTreeModel::GreenSquaresRole);
    item->setData(row.red, FileTreeModel::RedSquaresRole);
    item->setData(row.added, FileTreeModel::AddedRole);
    item->setData(row.removed, FileTreeModel::RemovedRole);
    item->setData(row.binary, FileTreeModel::BinaryRole);
    if (row.kind == PathNodeKind::FileNode)
        item->setData(0, FileTreeModel::FileIndexRole);
    model.appendRow(item);

    DiffstatDelegate delegate;
    const UiScale scale{look.factor};
    // The scale has to be set before sizeHint() is asked, since the row height depends on it: 22
    // at 1.0, 33 at 1.5.
    delegate.setLook(scale, look.dark);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, delegate.sizeHint(option, model.index(0, 0)).height());
    option.state = QStyle::State_Enabled;
    if (look.selected)
        option.state |= QStyle::State_Selected;
    if (look.hovered)
        option.state |= QStyle::State_MouseOver;

    QImage image(option.rect.size(), QImage::Format_RGB32);
    // The hover fill is blended with what lies beneath it, so the base colour comes first;
    // fills_data() works out the expected blend from the same window().
    image.fill(window(look.dark));
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

int countColor(const QImage& image, const QColor& color, const QRect& area = {})
{
    // A default area is null and stands for the whole image. Any other is clipped, which keeps
    // pixelColor() in range but makes a rectangle that reaches outside count fewer pixels than its
    // own size.
    const QRect r = area.isNull() ? image.rect() : area & image.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixelColor(x, y).rgb() == color.rgb();
    }
    return n;
}

int leftmostOf(const QImage& image, const QColor& color)
{
    // Goes column by column, so the first hit is in the leftmost column with exactly this colour;
    // a blended edge does not count.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y).rgb() == color.rgb())
                return x;
        }
    }
    return -1;
}

// Columns [from, to] hold anything but the background.
bool inkIn(const QImage& image, int from, int to, const QColor& background)
{
    // Counts background pixels against the full area: four columns of a 22 px row need 88. The
    // columns must lie inside the image, since clipped ones are not counted and would read as ink.
    return countColor(image, background, QRect(from, 0, to - from + 1, image.height()))
        < (to - from + 1) * image.height();
}

int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Anti-aliased text blends its pen with the background: the most covered
// pixel of `area` lies on the line from `background` to the pen colour.
bool inkHasColour(const QImage& image, const QRect& area, const QColor& background, const QColor& pen)
{
    // Starting from the background, an area without ink leaves v and a at zero and the answer
    // false. The loops do not clip, so the area must lie within the image.
    QColor strongest = background;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (distance(p, background) > distance(strongest, background))
                strongest = p;
        }
    }
    const double d[3] = {double(pen.red() - background.red()), double(pen.green() - background.green()),
                         double(pen.blue() - background.blue())};
    const double v[3] = {double(strongest.red() - background.red()),
                         double(strongest.green() - background.green()),
                         double(strongest.blue() - background.blue())};
    const double len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Pen and background of one colour give no line to measure along, and the division below would
    // be by zero.
    if (len2 == 0)
        return false;
    // Projects the strongest pixel onto that line: a is the pen's share in it, and the residual is
    // how far a channel strays from the line. With background (30, 30, 30), pen (130, 180, 30) and
    // pixel (110, 150, 30), d is (100, 150, 0), v is (80, 120, 0), a is 26000 / 32500 = 0.8 and
    // the residual is 0.
    const double a = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / len2;
    double residual = 0;
    for (int i = 0; i < 3; ++i)
        residual = std::max(residual, std::abs(v[i] - a * d[i]));
    // A pixel with half the pen or less is too faint to tell the hue. Going slightly past 1, or up
    // to 14 off in a channel, still passes as blending.
    return a > 0.5 && a < 1.05 && residual < 14;
}

QColor over(const QColor& base, const QColor& fill)
{
    // Source-over blending, channel by channel: with a = 0.25, a base of 0.2 and a fill of 1.0
    // give 0.2 * 0.75 + 0.25 = 0.4.
    const double a = fill.alphaF();
    return QColor::fromRgbF(base.redF() * (1 - a) + fill.redF() * a, base.greenF() * (1 - a) + fill.greenF() * a,
                            base.blueF() * (1 - a) + fill.blueF() * a);
}

}  // namespace

// Qt Test calls a slot ending in _data first, then runs the slot it is named after once per row
// added. There are no fields, so the tests share no state and do not depend on their order.
class TestDiffstat : public QObject {
    Q_OBJECT
private slots:
    void barSlots_data();
    void barSlots();
    void barTakesTheSelectionHuesWhenSelected();
    void reserveForTheBar();
    void statusLetterColour_data();
    void statusLetterColour();
    void fills_data();
    void fills();
    void selectedTextIsLight();
    void countsText();
    void longNameKeepsTheCounts_data();
    void longNameKeepsTheCounts();
    void longLabelIsElided();
    void directoryRow();
    void rowHeight_data();
    void rowHeight();
};

// The start column is worked out from the right: five slots of 4 + 1 pixels take 25, so in a row
// 200 wide the first begins at 200 - 6 - 25 = 169, however many squares are filled.
void TestDiffstat::barSlots_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("start");  // first slot's column, -1 when no bar fits
    QTest::addColumn<int>("box");

    // At 1.0: squares of 4 with gaps of 1, six pixels from the right edge.
    QTest::newRow("3 green 2 red") << 1.0 << 200 << 3 << 2 << 169 << 4;
    QTest::newRow("1 green fills the first slot") << 1.0 << 200 << 1 << 0 << 169 << 4;
    QTest::newRow("5 red") << 1.0 << 200 << 0 << 5 << 169 << 4;
    QTest::newRow("more than five squares stop at five") << 1.0 << 200 << 4 << 4 << 169 << 4;
    // A slot is now 8 + 2 = 10 wide, so the red square is expected at 139 + 2 * 10 = 159.
    QTest::newRow("double scale") << 2.0 << 200 << 2 << 1 << 139 << 8;
    QTest::newRow("0.4: squares of 2, no gap") << 0.4 << 200 << 2 << 3 << 187 << 2;
    QTest::newRow("0.25: squares stay 2 wide") << 0.25 << 200 << 1 << 1 << 187 << 2;
    // The bar gives way before the letter and the name do.
    QTest::newRow("narrow: the bar gives way to the name") << 1.0 << 60 << 1 << 1 << -1 << 4;
    QTest::newRow("too narrow") << 1.0 << 34 << 1 << 1 << -1 << 4;
}

void TestDiffstat::barSlots()
{
    QFETCH(double, factor);
    QFETCH(int, width);
    QFETCH(int, green);
    QFETCH(int, red);
    QFETCH(int, start);
    QFETCH(int, box);
    const bool dark = true;
    Row row;
    row.green = green;
    // The status stays at Modified: a letter in the bar's own green or red could add pixels to the
    // counts below.
    row.red = red;
    row.name = QStringLiteral("m");
    const QImage image = render(row, width, {dark, factor});

    // Green is served first and red gets what is left of the five slots: 4 and 4 become 4 and 1,
    // with the red square at 169 + 4 * 5 = 189.
    const int greens = std::min(green, 5);
    const int reds = std::min(green + red, 5) - greens;
    if (start < 0) {
        QCOMPARE(countColor(image, ui::green(dark)), 0);
        QCOMPARE(countColor(image, ui::red(dark)), 0);
        return;
    }
    // An exact count demands solid squares: 3 green ones at 1.0 are 3 * 4 * 4 = 48 pixels, and a
    // smoothed edge would fall short.
    QCOMPARE(countColor(image, ui::green(dark)), greens * box * box);
    QCOMPARE(countColor(image, ui::red(dark)), reds * box * box);
    const int step = box + UiScale{factor}.px(1);
    if (greens > 0)
        QCOMPARE(leftmostOf(image, ui::green(dark)), start);
    if (reds > 0)
        QCOMPARE(leftmostOf(image, ui::red(dark)), start + greens * step);
    // Empty slots are the rightmost and show the background.
    const int used = greens + reds;
    if (used < 5) {
        // Reaches from the first unused slot to the end of the fifth, gaps included. For one green
        // square at 1.0 that is 20 columns, 174 to 193.
        const QRect empty(start + used * step, 0, (5 - used) * step, image.height());
        QCOMPARE(countColor(image, ui::window(dark), empty), empty.width() * empty.height());
    }
}

void TestDiffstat::barTakesTheSelectionHuesWhenSelected()
{
    Row row;
    row.green = 2;
    row.red = 1;
    for (const bool dark : {true, false}) {
        const QImage image = render(row, 200, {dark, 1.0, true});
        // The selection hues take no theme, so the same pair is expected over both selection
        // fills. A square is 4 by 4, hence 16 pixels.
        QCOMPARE(countColor(image, greenOnSelection()), 2 * 16);
        QCOMPARE(countColor(image, redOnSelection()), 16);
        QCOMPARE(countColor(image, ui::green(dark)), 0);
    }
}

void TestDiffstat::reserveForTheBar()
{
    // A short name leaves the bar its reserve, which nothing else enters;
    // a name too long for the row takes the reserve too, the squares giving
    // way to it.
    Row row;
    row.name = QStringLiteral("m");
    row.green = 1;
    const QColor background = window(true);
    const QImage withBar = render(row, 200);
    QCOMPARE(countColor(withBar, ui::green(true)), 16);
    // These are the four columns just left of the first slot at 169.
    QVERIFY(!inkIn(withBar, 165, 168, background));

    // Sixty letters cannot fit in 200 pixels, so no square may remain and the columns of the slots
    // must hold text.
    row.name = QString(60, QLatin1Char('W'));
    const QImage longName = render(row, 200);
    QCOMPARE(countColor(longName, ui::green(true)), 0);
    QVERIFY(inkIn(longName, 170, 194, background));
    QVERIFY(!inkIn(longName, 196, 199, background));  // the inset at the right end
}

void TestDiffstat::statusLetterColour_data()
{
    QTest::addColumn<FileStatus>("status");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("color");

    // The colours are written out, so a changed letter colour fails here. A selected row has its
    // own set: light Added goes from #1B5E20 to #B7DFB8.
    QTest::newRow("added, dark") << FileStatus::Added << true << false << QColor("#81C784");
    QTest::newRow("added, light") << FileStatus::Added << false << false << QColor("#1B5E20");
    QTest::newRow("added, light, selected") << FileStatus::Added << false << true << QColor("#B7DFB8");
    QTest::newRow("modified, light") << FileStatus::Modified << false << false << QColor("#0D47A1");
    QTest::newRow("deleted, dark") << FileStatus::Deleted << true << false << QColor("#E57373");
    QTest::newRow("renamed, light") << FileStatus::Renamed << false << false << QColor("#9A4D00");
    QTest::newRow("copied, light") << FileStatus::Copied << false << false << QColor("#9A4D00");
    QTest::newRow("unknown, light") << FileStatus::Unknown << false << false << QColor("#575757");
    QTest::newRow("unknown, selected") << FileStatus::Unknown << false << true << QColor("#FFFFFF");
    QTest::newRow("unsupported, dark") << FileStatus::Unsupported << true << false << QColor("#BDBDBD");
}

void TestDiffstat::statusLetterColour()
{
    QFETCH(FileStatus, status);
    QFETCH(bool, dark);
    QFETCH(bool, selected);
    QFETCH(QColor, color);
    Row row;
    row.status = status;
    const QImage image = render(row, 200, {dark, 1.0, selected});
    // The letter cell: two digit advances after the 4 px inset.
    const QRect cell(4, 0, 14, image.height());
    // The blend has to be measured from the fill that lies under the letter; with another one, the
    // fill itself could pass for the strongest ink.
    const QColor background = selected ? selection(dark) : window(dark);
    QVERIFY2(inkHasColour(image, cell, background, color), "the letter is drawn in its status colour");
}

void TestDiffstat::fills_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QColor>("fill");

    for (const bool dark : {true, false}) {
        const char* theme = dark ? "dark" : "light";
        QTest::addRow("%s, plain", theme) << dark << false << false << window(dark);
        QTest::addRow("%s, hovered", theme) << dark << false << true << over(window(dark), hover(dark));
        QTest::addRow("%s, selected", theme) << dark << true << false << selection(dark);
        // Selection wins over hover: with both set, the expected fill is the selection without any
        // blending.
        QTest::addRow("%s, selected and hovered", theme) << dark << true << true << selection(dark);
    }
}

void TestDiffstat::fills()
{
    QFETCH(bool, dark);
    QFETCH(bool, selected);
    QFETCH(bool, hovered);
    QFETCH(QColor, fill);
    Row row;
    // One green square takes columns 169 to 172, so x = 190 falls in the fifth slot, 189 to 193,
    // which stays empty.
    row.green = 1;
    const QImage image = render(row, 200, {dark, 1.0, selected, hovered});
    // Corners and the empty bar slots hold nothing but the fill.
    for (const QPoint p : {QPoint(0, 0), QPoint(199, 21), QPoint(190, 10), QPoint(120, 1)})
        QVERIFY2(distance(image.pixelColor(p), fill) <= 3, qPrintable(image.pixelColor(p).name()));
}

void TestDiffstat::selectedTextIsLight()
{
    Row row;
    row.name = QStringLiteral("HHHH");
    row.added = 12;
    row.removed = 3;
    // Both areas have to keep clear of other ink, as inkHasColour() judges by a single pixel. The
    // letter cell ends at 4 + 14 = 18, before the name's area at 26.
    const QRect name(26, 0, 30, 22);
    const QRect counts(60, 0, 100, 22);
    for (const bool dark : {true, false}) {
        const QImage image = render(row, 300, {dark, 1.0, true});
        QVERIFY(inkHasColour(image, name, selection(dark), QColor("#FFFFFF")));
        QVERIFY(inkHasColour(image, counts, selection(dark), QColor("#FFFFFF")));
    }
    // Unselected, the name and the counts differ.
    const QImage plain = render(row, 300, {false, 1.0, false});
    QVERIFY(inkHasColour(plain, name, window(false), ui::text(false)));
    QVERIFY(inkHasColour(plain, counts, window(false), mutedText(false)));
}

void TestDiffstat::countsText()
{
    // Counts follow the name after a 6 px gap; a binary file without counts
    // still gets its "[binary]" mark there.
    Row row;
    row.name = QStringLiteral("x");
    // Adds up the inset, the letter cell of two digits, the gap and the name's own advance.
    const int nameEnd = 4 + 14 + 4 + QFontMetrics(uiFont(UiScale{})).horizontalAdvance(row.name);
    const QColor background = window(true);
    // Without counts, mark or squares the row must be bare from here to its end, so ink found
    // below comes from the one field set for that step.
    QVERIFY(!inkIn(render(row, 300), nameEnd + 1, 299, background));
    row.binary = true;
    QVERIFY(inkIn(render(row, 300), nameEnd + 1, 299, background));
    row.binary = false;
    row.added = 2;
    QVERIFY(inkIn(render(row, 300), nameEnd + 1, 299, background));
}

// The first column at or after `from` where `strip` matches `image` column
// for column; -1 when it is nowhere.
int findStrip(const QImage& image, const QImage& strip, int from)
{
    // Stops where the strip would cross the right edge: with 200 columns and a strip of 30, the
    // last start tried is 170. A strip wider than the image is not found.
    for (int x = from; x + strip.width() <= image.width(); ++x) {
        if (image.copy(x, 0, strip.width(), strip.height()) == strip)
            return x;
    }
    return -1;
}

// The first and last columns after `from` that hold anything but `background`.
std::pair<int, int> inkColumns(const QImage& image, int from, const QColor& background)
{
    // Both stay -1 for a bare row; otherwise the first is set once and the last moves on with each
    // inked column, across any gaps.
    int first = -1, last = -1;
    for (int x = from; x < image.width(); ++x) {
        if (inkIn(image, x, x, background)) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return {first, last};
}

void TestDiffstat::longNameKeepsTheCounts_data()
{
    QTest::addColumn<double>("factor");
    QTest::newRow("1.0") << 1.0;
    QTest::newRow("2.0") << 2.0;
}

void TestDiffstat::longNameKeepsTheCounts()
{
    // The name goes first: counts that fit beside the whole name are drawn
    // after it, counts that do not give way to it, and a name too long for
    // the row alone ends in "…" with nothing after it.
    QFETCH(double, factor);
    const UiScale s{factor};
    DiffstatDelegate measure;
    measure.setLook(s, true);
    // This is where the name begins; digitWidth() is read after setLook(), so the sum follows the
    // tested scale.
    const int letterEnd = s.px(4) + qRound(measure.digitWidth() * 2) + s.px(4);
    const int rowWidth = s.px(200);
    const QColor background = window(true);
    Row row;
    row.added = 12;
    row.removed = 3;
    // An empty name puts the counts right after the letter, and there are no squares, so all ink
    // from letterEnd on is the counts. Those columns are cut out as the strip to look for.
    row.name = QString();
    const QImage reference = render(row, rowWidth, {true, factor});
    const auto [first, last] = inkColumns(reference, letterEnd, background);
    // With an empty reference, the searches below that expect -1 would prove nothing.
    QVERIFY(first > letterEnd && last > first);
    const QImage counts = reference.copy(first, 0, last - first + 1, reference.height());

    row.name = QStringLiteral("WW");
    QVERIFY2(findStrip(render(row, rowWidth, {true, factor}), counts, letterEnd) > first,
             "the counts follow a short name");

    // A name that fills the row without the counts: the counts go.
    const QFontMetrics names(uiFont(s));
    row.name = QStringLiteral("W");
    // Adds letters while one more still fits between letterEnd and the right inset, so the name is
    // as long as it can be without being cut.
    while (names.horizontalAdvance(row.name + QLatin1Char('W')) <= rowWidth - 1 - s.px(4) - letterEnd)
        row.name += QLatin1Char('W');
    const QImage filled = render(row, rowWidth, {true, factor});
    QCOMPARE(findStrip(filled, counts, letterEnd), -1);
    Row alone = row;
    // Equality with a row that has no counts shows both that they left no trace and that they did
    // not shorten the name.
    alone.added = alone.removed = 0;
    QCOMPARE(filled, render(alone, rowWidth, {true, factor}));

    row.name = QString(80, QLatin1Char('W'));
    QCOMPARE(findStrip(render(row, rowWidth, {true, factor}), counts, letterEnd), -1);
}

void TestDiffstat::longLabelIsElided()
{
    // Directory names and commit subjects that do not fit end in "…".
    Row row;
    row.kind = PathNodeKind::CommitNode;
    row.name = QStringLiteral("Make the file tree follow the display scale and keep the counts whole");
    const int width = 160;
    const QImage image = render(row, width);
    Row elided = row;
    // The label has the whole width but for the insets, 160 - 1 - 4 - 4 = 151 pixels. The images
    // agree when the delegate cuts the text at the same place as QFontMetrics.
    elided.name = QFontMetrics(uiFont(UiScale{})).elidedText(row.name, Qt::ElideRight, width - 1 - 4 - 4);
    // Had the text fitted, both rows would be the same and the comparison would hold without any
    // cutting.
    QVERIFY(elided.name.endsWith(QChar(0x2026)));
    QCOMPARE(image, render(elided, width));
}

void TestDiffstat::directoryRow()
{
    Row row;
    row.kind = PathNodeKind::DirectoryNode;
    // Added would give a green letter if one were drawn, which is what the last check looks for.
    row.status = FileStatus::Added;
    row.name = QStringLiteral("src/lib");
    const QImage image = render(row, 200);
    QVERIFY(inkHasColour(image, QRect(4, 0, 60, 22), window(true), ui::text(true)));
    // No status letter in front of the name.
    QVERIFY(!inkHasColour(image, QRect(4, 0, 60, 22), window(true), ui::green(true)));
}

void TestDiffstat::rowHeight_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("height");
    // The height is 22 times the factor, rounded: 1.25 gives 27.5 and so 28, 0.4 gives 8.8 and so
    // 9.
    QTest::newRow("1.0") << 1.0 << 22;
    QTest::newRow("1.5") << 1.5 << 33;
    QTest::newRow("1.25") << 1.25 << 28;
    QTest::newRow("0.4") << 0.4 << 9;
}

void TestDiffstat::rowHeight()
{
    QFETCH(double, factor);
    QFETCH(int, height);
    DiffstatDelegate delegate;
    delegate.setLook(UiScale{factor}, false);
    QStandardItemModel model(1, 1);
    // The width is 0, so the delegate asks for a height alone.
    QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), model.index(0, 0)), QSize(0, height));
}

// Creates the application object before the tests run, which fonts need.
QTEST_MAIN(TestDiffstat)
#include "test_diffstat.moc"
