// The contrast of the theme's colours, computed from the colours alone: the
// ratios every pair of the rows and the tree must keep, the luminance
// budget written beside the shades, and the arithmetic itself. The same
// ratios measured on painted pixels are in test_paintedcontrast.

#include "theme/changeshades.h"
#include "theme/contrast.h"
#include "theme/theme.h"

#include <QTest>

#include <cmath>

using namespace patch::ui;

using Shade = QColor (*)(bool dark);
// Columns of a QTest table carry their values as meta-types, so a function pointer can only be one
// after this declaration. It has to stand outside the namespaces and before the first addColumn or
// QFETCH that names Shade.
Q_DECLARE_METATYPE(Shade)

namespace {

// The wrappers fix the kind of change, or which match is meant, so that what is left is a function
// of the theme alone. That gives them the signature of Shade, and one table can mix them with the
// theme's own functions.
QColor addedTint(bool d) { return changeTint(Change::Added, d); }
QColor removedTint(bool d) { return changeTint(Change::Removed, d); }
QColor addedBand(bool d) { return wordBand(Change::Added, d); }
QColor removedBand(bool d) { return wordBand(Change::Removed, d); }
QColor selectedAddedBand(bool d) { return selectedWordBand(Change::Added, d); }
QColor selectedRemovedBand(bool d) { return selectedWordBand(Change::Removed, d); }
// These four colours take no theme. The unnamed parameter is there only to fit Shade, so the light
// and the dark row of a pair get the same front colour and differ at most in the back.
QColor greenOnSel(bool) { return greenOnSelection(); }
QColor blueOnSel(bool) { return blueOnSelection(); }
QColor redOnSel(bool) { return redOnSelection(); }
QColor amberOnSel(bool) { return amberOnSelection(); }
// The first argument tells the current match (true) from the other ones (false).
QColor foundShade(bool d) { return foundMatch(false, d); }
QColor currentShade(bool d) { return foundMatch(true, d); }

}  // namespace

// Qt Test calls each _data slot before the slot of the same name, which then runs once per row.
// The tests share no state, so they can run alone or in any order. Rows hold functions, not
// colours: a shade is computed inside the test, for the theme its row names.
class TestContrast : public QObject {
    Q_OBJECT
private slots:
    void arithmetic_data();
    void arithmetic();
    void pairs_data();
    void pairs();
    void budget_data();
    void budget();
    void huesKept_data();
    void huesKept();
    void matchesAboveBands_data();
    void matchesAboveBands();
};

void TestContrast::arithmetic_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    // The lighter colour has to be the numerator whichever argument it is; dividing in argument
    // order would give 1/21 here.
    QTest::newRow("white on black, symmetric") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("same colour") << QColor("#0288D1") << QColor("#0288D1") << 1.0;
    // The grey that just passes 4.5:1 on white, a well-known figure.
    QTest::newRow("#767676 on white") << QColor("#767676") << QColor(Qt::white) << 4.54;
    QTest::newRow("#777777 on white") << QColor("#777777") << QColor(Qt::white) << 4.48;
    // Greys have three equal channels and cannot show a mix-up of the channel weights; a pure
    // channel does. Green weighs 0.7152, so the ratio is (0.7152 + 0.05) / 0.05 = 15.304, within
    // the tolerance of the 15.3 written here.
    QTest::newRow("pure green on black") << QColor(0, 255, 0) << QColor(Qt::black) << 15.3;
}

void TestContrast::arithmetic()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // The expected figures are rounded to two decimals at most, hence a tolerance and not
    // equality.
    QVERIFY2(std::abs(contrastRatio(a, b) - ratio) < 0.01,
             qPrintable(QString::number(contrastRatio(a, b))));
}

void TestContrast::pairs_data()
{
    QTest::addColumn<Shade>("front");
    QTest::addColumn<Shade>("back");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("minimum");
    // The ratio is symmetric, so front and back only say how a pair is read. Each entry is written
    // once and must hold in both themes.
    const struct {
        const char* name;
        Shade front;
        Shade back;
        double minimum;
    } table[] = {
        {"text on context", text, pane, 7},
        {"text on added row", text, addedTint, 7},
        {"text on removed row", text, removedTint, 7},
        {"text on added word", text, addedBand, 4.5},
        {"text on removed word", text, removedBand, 4.5},
        {"selection text on selection", selectionText, selection, 4.5},
        {"selection text on selected added word", selectionText, selectedAddedBand, 4.5},
        {"selection text on selected removed word", selectionText, selectedRemovedBand, 4.5},
        {"added tint from context", addedTint, pane, 1.2},
        {"removed tint from context", removedTint, pane, 1.2},
        {"added tint from removed tint", addedTint, removedTint, 1.2},
        {"added word from its row", addedBand, addedTint, 1.4},
        {"removed word from its row", removedBand, removedTint, 1.4},
        {"selected added word from selection", selectedAddedBand, selection, 1.6},
        {"selected removed word from selection", selectedRemovedBand, selection, 1.6},
        {"status A on selection", greenOnSel, selection, 3},
        {"status M on selection", blueOnSel, selection, 3},
        {"status D on selection", redOnSel, selection, 3},
        {"status R on selection", amberOnSel, selection, 3},
        {"other status on selection", selectionText, selection, 3},
        {"added square on selection", greenOnSel, selection, 3},
        {"removed square on selection", redOnSel, selection, 3},
        {"scroll thumb on pane", control, pane, 3},
        {"scroll thumb on window", control, window, 3},
        {"check box frame on field", control, field, 3},
        // What else is drawn on the tints keeps the ratio of secondary text.
        {"line numbers on added row", mutedText, addedTint, 4.5},
        {"line numbers on removed row", mutedText, removedTint, 4.5},
        {"plus sign on added row", green, addedTint, 4.5},
        {"minus sign on removed row", red, removedTint, 4.5},
        // A match is drawn over whatever lies under it, the selection too,
        // its text in the theme's text colour.
        {"text on a match", text, foundShade, 4.5},
        {"text on the current match", text, currentShade, 4.5},
        {"current match from the others", currentShade, foundShade, 1.25},
        {"match from the pane", foundShade, pane, 1.5},
        {"match from the selection", foundShade, selection, 1.2},
    };
    for (bool dark : {false, true}) {
        // The theme goes into the row's name, as in "dark, text on a match", which keeps the names
        // of the two passes apart.
        for (const auto& row : table)
            QTest::addRow("%s, %s", dark ? "dark" : "light", row.name) << row.front << row.back << dark
                                                                        << row.minimum;
    }
}

void TestContrast::pairs()
{
    QFETCH(Shade, front);
    QFETCH(Shade, back);
    QFETCH(bool, dark);
    QFETCH(double, minimum);
    // The minimum itself passes. The message rounds to two decimals, so a ratio of 4.496 fails a
    // minimum of 4.5 although it is printed as 4.50.
    const double ratio = contrastRatio(front(dark), back(dark));
    QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                              .arg(front(dark).name(), back(dark).name())
                                              .arg(ratio, 0, 'f', 2)));
}

void TestContrast::budget_data()
{
    QTest::addColumn<Shade>("shade");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // The ranges written in theme/changeshades.h.
    QTest::newRow("dark added tint") << Shade(addedTint) << true << 0.025 << 0.050;
    // The stream operator takes the type from its argument, so the cast is needed to pass the
    // function's name as the Shade the column was declared with.
    QTest::newRow("dark removed tint") << Shade(removedTint) << true << 0.025 << 0.050;
    QTest::newRow("dark added word") << Shade(addedBand) << true << 0.055 << 0.090;
    QTest::newRow("dark removed word") << Shade(removedBand) << true << 0.055 << 0.090;
    // In the light theme the order turns round: words are darker than tints, while in the dark
    // theme they are brighter.
    QTest::newRow("light added tint") << Shade(addedTint) << false << 0.60 << 0.79;
    QTest::newRow("light removed tint") << Shade(removedTint) << false << 0.60 << 0.79;
    QTest::newRow("light added word") << Shade(addedBand) << false << 0.42 << 0.55;
    QTest::newRow("light removed word") << Shade(removedBand) << false << 0.42 << 0.55;
    for (bool dark : {false, true}) {
        const char* theme = dark ? "dark" : "light";
        QTest::addRow("%s selected added word", theme) << Shade(selectedAddedBand) << dark << 0.05 << 0.08;
        QTest::addRow("%s selected removed word", theme) << Shade(selectedRemovedBand) << dark << 0.05 << 0.08;
    }
    // Both matches share one range, which starts above the dark words' 0.090; the light range
    // below ends under the light words' 0.42. The range is also tight: its ends are 0.200 / 0.150
    // = 1.33 apart, and pairs() wants 1.25 between the two matches.
    QTest::newRow("dark match") << Shade(foundShade) << true << 0.100 << 0.150;
    QTest::newRow("dark current match") << Shade(currentShade) << true << 0.100 << 0.150;
    QTest::newRow("light match") << Shade(foundShade) << false << 0.26 << 0.36;
    QTest::newRow("light current match") << Shade(currentShade) << false << 0.26 << 0.36;
    // The theme flag has no effect on these four. A high of 1.0 is the luminance of white, so only
    // the lower bound can fail.
    QTest::newRow("green on selection") << Shade(greenOnSel) << false << 0.60 << 1.0;
    QTest::newRow("blue on selection") << Shade(blueOnSel) << false << 0.60 << 1.0;
    QTest::newRow("red on selection") << Shade(redOnSel) << false << 0.60 << 1.0;
    QTest::newRow("amber on selection") << Shade(amberOnSel) << false << 0.60 << 1.0;
}

void TestContrast::budget()
{
    QFETCH(Shade, shade);
    QFETCH(bool, dark);
    QFETCH(double, low);
    QFETCH(double, high);
    // Both ends of the range are allowed.
    const double l = relativeLuminance(shade(dark));
    QVERIFY2(l >= low && l <= high, qPrintable(QStringLiteral("%1 has L %2").arg(shade(dark).name()).arg(l)));
}

void TestContrast::huesKept_data()
{
    QTest::addColumn<Shade>("shade");
    QTest::addColumn<Shade>("palette");
    QTest::addColumn<bool>("dark");
    for (bool dark : {false, true}) {
        const char* theme = dark ? "dark" : "light";
        QTest::addRow("%s added tint", theme) << Shade(addedTint) << Shade(green) << dark;
        QTest::addRow("%s removed tint", theme) << Shade(removedTint) << Shade(red) << dark;
        QTest::addRow("%s added word", theme) << Shade(addedBand) << Shade(green) << dark;
        QTest::addRow("%s removed word", theme) << Shade(removedBand) << Shade(red) << dark;
        QTest::addRow("%s selected added word", theme) << Shade(selectedAddedBand) << Shade(green) << dark;
        QTest::addRow("%s selected removed word", theme) << Shade(selectedRemovedBand) << Shade(red) << dark;
        QTest::addRow("%s match", theme) << Shade(foundShade) << Shade(amber) << dark;
        QTest::addRow("%s current match", theme) << Shade(currentShade) << Shade(amber) << dark;
    }
    // On the selection: the dark theme's change colours, lightened.
    QTest::newRow("green on selection") << Shade(greenOnSel) << Shade(green) << true;
    // Here true matters for the palette colour alone, since the shade ignores its argument.
    QTest::newRow("blue on selection") << Shade(blueOnSel) << Shade(blue) << true;
    QTest::newRow("red on selection") << Shade(redOnSel) << Shade(red) << true;
    QTest::newRow("amber on selection") << Shade(amberOnSel) << Shade(amber) << true;
}

// Mixing with a grey keeps a colour's hue; the shades are such mixes, so
// each has its palette colour's hue within the rounding of 8-bit channels.
void TestContrast::huesKept()
{
    QFETCH(Shade, shade);
    QFETCH(Shade, palette);
    QFETCH(bool, dark);
    // hsvHueF gives the hue as a fraction of a full turn; the factor makes it degrees.
    const double kept = shade(dark).hsvHueF() * 360;
    const double wanted = palette(dark).hsvHueF() * 360;
    // Hue is a circle, so the shorter way round counts: 358 and 3 differ by 355, which is 5
    // degrees apart. Reds lie near that seam.
    const double apart = std::min(std::abs(kept - wanted), 360 - std::abs(kept - wanted));
    // The allowance is in degrees. When the strongest and weakest channels are only 20 levels
    // apart, one level of rounding in the middle channel already moves the hue by 60 / 20 = 3.
    QVERIFY2(apart <= 6, qPrintable(QStringLiteral("%1 has hue %2, %3 has %4")
                                         .arg(shade(dark).name()).arg(kept).arg(palette(dark).name()).arg(wanted)));
}

void TestContrast::matchesAboveBands_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Both match shades lie beyond every tint and band, away from the pane (a
// match reads as stronger than the change words under it), and the
// current one beyond the other.
void TestContrast::matchesAboveBands()
{
    QFETCH(bool, dark);
    const double paneL = relativeLuminance(pane(dark));
    // The distance has no sign, so the same comparisons serve shades darker than the pane and
    // shades brighter than it.
    auto away = [&](const QColor& c) { return std::abs(relativeLuminance(c) - paneL); };
    const double found = away(foundMatch(false, dark));
    const double current = away(foundMatch(true, dark));
    // With this order settled, the loop needs to test only the weaker match; the current one is
    // then beyond the tints and bands as well.
    QVERIFY(current > found);
    for (Change change : {Change::Added, Change::Removed}) {
        QVERIFY(found > away(changeTint(change, dark)));
        QVERIFY(found > away(wordBand(change, dark)));
    }
}

// Supplies main(). The class is defined in a source file, so the moc output for its Q_OBJECT has
// to be included after it.
QTEST_MAIN(TestContrast)
#include "test_contrast.moc"
