// Measuring diff rows: their heights, wrapped or not, the text area and the
// content width the painter draws to.
#include "diffview/diffrowdelegate.h"
#include "diffview/diffrowmodel.h"
#include "theme/theme.h"

#include <QTest>

#include <cmath>

#include "rowscene.h"

using namespace patch;
using namespace patch::ui;
using patch::test::Scene;

namespace {

// The height of the row showing DiffRow `index` in a row whose text area is
// exactly 64 characters wide: advances are whole 64ths of a pixel.
int heightIn64Cells(const Scene& scene, int index)
{
    const double cell = scene.delegate.charWidth();
    const int area = static_cast<int>(64 * cell);
    if (double(area) != 64 * cell)
        return -1;
    int width = area;
    while (scene.delegate.textAreaWidth(width) < area)
        ++width;
    if (scene.delegate.textAreaWidth(width) != area)
        return -1;
    QStyleOptionViewItem o;
    o.rect = QRect(0, 0, width, 0);
    return scene.delegate.sizeHint(o, scene.model.index(scene.rowShowing(index))).height();
}

}  // namespace

// Asks the delegate for row heights, text area widths and content widths and compares them with
// numbers worked out here. Where a Scene is used, a test edits the text in scene.file and then
// queries scene.delegate through the scene's model. Content widths are remembered between calls,
// so the order of edits, show() calls and queries matters in those tests, while wrapAllowed needs
// neither a scene nor a delegate.
class TestDiffRowMeasure : public QObject {
    Q_OBJECT
private slots:
    void sizeHints();
    void wrappedHeights_data();
    void wrappedHeights();
    void textAreaWidths();
    void contentWidthIsCachedPerRows();
    void contentWidthMeasuresWhatIsDrawn_data();
    void contentWidthMeasuresWhatIsDrawn();
    void wrapAllowed_data();
    void wrapAllowed();
};

void TestDiffRowMeasure::sizeHints()
{
    // Ten context lines come before the added one, so index 10 is the added line. It stays visible
    // after show(true), which folds context and gives the test a fold row to measure.
    Scene scene({QStringLiteral("          +")});
    scene.show(true);
    scene.file.rows[10].text = QString(500, QLatin1Char('x'));
    QStyleOptionViewItem o;
    o.rect = QRect(0, 0, 300, 0);
    // Returns -1 when the hint does not keep the option's width of 300, so each height comparison
    // below checks the width as well.
    auto height = [&](int row) {
        const QSize size = scene.delegate.sizeHint(o, scene.model.index(row));
        return size.width() == 300 ? size.height() : -1;
    };
    QCOMPARE(height(scene.rowOfKind(DisplayRowKind::HunkHeader)), 20);
    QCOMPARE(height(scene.rowOfKind(DisplayRowKind::Fold)), 18);
    QCOMPARE(height(scene.rowShowing(10)), 18);  // not wrapping
    QCOMPARE(height(scene.model.rowCount()), 18);  // outside the rows
    scene.setWrap(true);
    QVERIFY(height(scene.rowShowing(10)) > 18);
    QCOMPARE(height(scene.rowOfKind(DisplayRowKind::HunkHeader)), 20);
    // Looked up before the model is cleared, because an empty model has no row left to find.
    const int row10 = scene.rowShowing(10);
    scene.model.clear();
    QCOMPARE(height(row10), 18);  // no file: one line
    scene.show(true);

    // Wrapping is still on here, yet header and fold stay one line high and just scale: 20 × 1.5 =
    // 30 and 18 × 1.5 = 27.
    scene.delegate.setScale(UiScale{1.5});
    QCOMPARE(height(scene.rowOfKind(DisplayRowKind::HunkHeader)), 30);
    QCOMPARE(height(scene.rowOfKind(DisplayRowKind::Fold)), 27);
}

void TestDiffRowMeasure::wrappedHeights_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QString>("text");  // in a text area 64 characters wide
    QTest::addColumn<int>("lines");

    // Ten letters and a space a word: five words fill 55 of 64 cells, and
    // the sixth goes to the next line, where breaking between characters
    // would have put part of it on the first.
    auto words = [](int count) { return QStringLiteral("abcdefghij ").repeated(count).chopped(1); };
    for (double scale : {1.0, 1.25, 1.5, 2.0}) {
        for (bool split : {false, true}) {
            const QByteArray name = QByteArray::number(scale) + (split ? " split" : " unified");
            QTest::newRow(name + " half a width") << scale << split << QString(32, u'x') << 1;
            QTest::newRow(name + " two and a half widths") << scale << split << QString(160, u'x') << 3;
            QTest::newRow(name + " exactly three widths") << scale << split << QString(192, u'x') << 4;
            QTest::newRow(name + " five words") << scale << split << words(5) << 1;
            QTest::newRow(name + " six words") << scale << split << words(6) << 2;
            QTest::newRow(name + " eleven words") << scale << split << words(11) << 3;
            // A tab takes the cells up to its stop: 8 + 54 fit, 12 + 54 do not.
            QTest::newRow(name + " two tabs and five words") << scale << split << "\t\t" + words(5) << 1;
            QTest::newRow(name + " three tabs and five words") << scale << split << "\t\t\t" + words(5) << 2;
            QTest::newRow(name + " five words and a number")
                << scale << split << words(5) + QStringLiteral(" 1,234.50") << 1;
            QTest::newRow(name + " five words and a longer number")
                << scale << split << words(5) + QStringLiteral(" 1,234,567.50") << 2;
        }
    }
}

void TestDiffRowMeasure::wrappedHeights()
{
    QFETCH(double, scale);
    QFETCH(bool, split);
    QFETCH(QString, text);
    QFETCH(int, lines);
    // In the split layout the longer side decides.
    Scene scene({QStringLiteral("-+")}, split);
    scene.delegate.setScale(UiScale{scale});
    scene.setWrap(true);
    scene.file.rows[split ? 1 : 0].text = text;
    const int lineHeight = UiScale{scale}.px(18);
    // Each line steps the painter's whole line height: at 1.25 three lines
    // are 3 × 23 = 69 pixels, not 67.5 rounded.
    QCOMPARE(heightIn64Cells(scene, split ? 1 : 0), lines * lineHeight);
}

void TestDiffRowMeasure::textAreaWidths()
{
    DiffRowDelegate delegate;
    // The unified gutter is two number columns of 42, three gaps of 6 and one rounded character
    // for the sign: 800 - 84 - 18 leaves 698, less that character.
    QCOMPARE(delegate.textAreaWidth(800), 800 - 2 * 42 - 3 * 6 - static_cast<int>(std::lround(delegate.charWidth())));
    // A row narrower than its gutter gives zero, not a negative width.
    QCOMPARE(delegate.textAreaWidth(50), 0);
    delegate.setViewState(ViewState{ViewMode::Split});
    // One pixel goes to the divider and the rest is halved, rounding down: 799 / 2 gives 399, and
    // 800 / 2 gives 400 for the next width.
    QCOMPARE(delegate.textAreaWidth(800), 399 - 42 - 6);
    QCOMPARE(delegate.textAreaWidth(801), 400 - 42 - 6);
    delegate.setScale(UiScale{1.25});
    const int rounded = static_cast<int>(std::lround(delegate.charWidth()));
    delegate.setViewState(ViewState{});
    // Measures are scaled and rounded before they are multiplied: 42 × 1.25 = 52.5 becomes 53, so
    // two columns take 106 pixels, not 105.
    QCOMPARE(delegate.textAreaWidth(800), 800 - 2 * 53 - 3 * 8 - rounded);
}

void TestDiffRowMeasure::contentWidthIsCachedPerRows()
{
    Scene scene({QStringLiteral(" -")});
    scene.file.rows[0].text = QStringLiteral("abc");
    // The four letters fill columns 0 to 3, the tab runs on to column 8 and the x takes the ninth.
    scene.file.rows[1].text = QStringLiteral("abcd\tx");  // nine columns
    const double cell = scene.delegate.charWidth();
    QCOMPARE(scene.delegate.contentWidth(), int(std::lround(9 * cell)));

    // The same rows keep the measured width.
    scene.file.rows[0].text = QString(20, QLatin1Char('y'));
    // Showing the same rows again does not drop the remembered width, so the result stays at nine
    // cells although the first row now has 20 characters.
    scene.show();
    QCOMPARE(scene.delegate.contentWidth(), int(std::lround(9 * cell)));
    // Rows built again are other rows.
    const FileRows rebuilt = scene.file;
    scene.model.setContent(&rebuilt, ViewState{}, {});
    QCOMPARE(scene.delegate.contentWidth(), int(std::lround(20 * cell)));
    scene.show();

    // A new scale measures again.
    scene.delegate.setScale(UiScale{1.5});
    const double wide = scene.delegate.charWidth();
    // Makes sure the scale really changed the advance; otherwise the next comparison could pass
    // with the old width.
    QVERIFY(wide > cell);
    QCOMPARE(scene.delegate.contentWidth(), int(std::lround(20 * wide)));

    scene.model.clear();
    QCOMPARE(scene.delegate.contentWidth(), 0);
    scene.show();
    // The zero reported for the empty model must not be remembered for the rows that come back.
    QCOMPARE(scene.delegate.contentWidth(), int(std::lround(20 * wide)));
}

void TestDiffRowMeasure::contentWidthMeasuresWhatIsDrawn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<InlineSpans>("spans");
    QTest::newRow("mark") << QString::fromUtf8("a\u202Eb") << InlineSpans{};
    QTest::newRow("cjk") << QString::fromUtf8("中文 text 字") << InlineSpans{};
    // The span covers the word "text", units 3 up to but not including 7, and so cuts the same
    // string into different segments than the row above.
    QTest::newRow("cjk with a highlight") << QString::fromUtf8("中文 text 字") << InlineSpans{{3, 7}};
    QTest::newRow("hebrew and a tab") << QString::fromUtf8("\tאבג") << InlineSpans{};
}

void TestDiffRowMeasure::contentWidthMeasuresWhatIsDrawn()
{
    // The widest row ends where the painter ends it: the "\ No newline"
    // marker of the widest row starts one character after contentWidth.
    QFETCH(QString, text);
    QFETCH(InlineSpans, spans);
    Scene scene({QStringLiteral("-")});
    scene.file.rows[0].text = text;
    scene.file.setSpans(0, spans);
    QList<TextSegment> segments = cutSegments(text, spans);
    measureSegments(segments, TextMeasure(monoFont(UiScale{})));
    double expected = 0;
    // Widths are summed as fractions and rounded once at the end. Three segments of 10.4 would
    // give 31 this way, but 30 if each were rounded first.
    for (const TextSegment& s : segments)
        expected += s.width;
    QCOMPARE(scene.delegate.contentWidth(), int(std::lround(expected)));
    // Asking again, painting, and asking again agree.
    scene.paint(scene.rowShowing(0));
    QCOMPARE(scene.delegate.contentWidth(), int(std::lround(expected)));
}

void TestDiffRowMeasure::wrapAllowed_data()
{
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("longest");
    QTest::addColumn<bool>("allowed");

    // Both limits are inclusive, 5000 rows and a longest line of 10000, and each is tried with the
    // other value well inside its own limit. Having no rows refuses wrapping even when it is
    // wanted.
    QTest::newRow("no rows") << true << 0 << 0 << false;
    QTest::newRow("one row") << true << 1 << 0 << true;
    QTest::newRow("5000 rows") << true << 5000 << 80 << true;
    QTest::newRow("5001 rows") << true << 5001 << 80 << false;
    QTest::newRow("longest 10000") << true << 10 << 10000 << true;
    QTest::newRow("longest 10001") << true << 10 << 10001 << false;
    QTest::newRow("not wanted") << false << 10 << 10 << false;
}

void TestDiffRowMeasure::wrapAllowed()
{
    QFETCH(bool, wanted);
    QFETCH(int, rows);
    QFETCH(int, longest);
    QFETCH(bool, allowed);
    QCOMPARE(DiffRowDelegate::wrapAllowed(wanted, rows, longest), allowed);
}

QTEST_MAIN(TestDiffRowMeasure)
#include "test_diffrowmeasure.moc"
