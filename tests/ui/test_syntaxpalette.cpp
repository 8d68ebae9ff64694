// The syntax palette: every colour it paints stands 4.5:1 from the
// backgrounds of context, added and removed rows and inside the theme's
// luminance budget, for the default raw colours and for raw palettes made
// to fail (pale on light, dark on dark, greys near the tints), and it keeps
// what it can of each raw colour: a readable one as it is, the hue of the
// others, and no more change than reading needs.

#include "diffview/rowcolors.h"
#include "diffview/syntaxcolours.h"
#include "theme/changeshades.h"
#include "theme/contrast.h"
#include "theme/syntaxpalette.h"
#include "theme/theme.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using namespace patch;
using namespace patch::ui;

Q_DECLARE_METATYPE(patch::ui::SyntaxColours)

namespace {

SyntaxColours filled(QRgb colour)
{
    SyntaxColours raw{};
    raw.fill(colour);
    return raw;
}

// Raw colours that spread over the whole cube, the same on every run.
SyntaxColours spread(quint32 seed)
{
    QRandomGenerator random(seed);
    SyntaxColours raw{};
    for (QRgb& c : raw)
        c = 0xff000000u | (random.generate() & 0xffffffu);
    return raw;
}

// The channels' hue in degrees; -1 for a grey.
double hueOf(QRgb rgb)
{
    return QColor::fromRgb(rgb).hsvHueF() * 360;
}

double hueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

}  // namespace

class TestSyntaxPalette : public QObject {
    Q_OBJECT
private slots:
    void readableOnEveryTint_data();
    void readableOnEveryTint();
    void keepsWhatReads_data();
    void keepsWhatReads();
    void normalIsTheTextColour();
};

void TestSyntaxPalette::readableOnEveryTint_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<SyntaxColours>("raw");
    for (bool dark : {false, true}) {
        const char* theme = dark ? "dark" : "light";
        QTest::addRow("%s default", theme) << dark << defaultRawSyntaxColours(dark);
        QTest::addRow("%s other theme's default", theme) << dark << defaultRawSyntaxColours(!dark);
        QTest::addRow("%s pale yellow", theme) << dark << filled(qRgb(0xff, 0xff, 0x99));
        QTest::addRow("%s dark blue", theme) << dark << filled(qRgb(0x00, 0x00, 0x80));
        QTest::addRow("%s pure blue", theme) << dark << filled(qRgb(0x00, 0x00, 0xff));
        QTest::addRow("%s white", theme) << dark << filled(qRgb(0xff, 0xff, 0xff));
        QTest::addRow("%s black", theme) << dark << filled(qRgb(0x00, 0x00, 0x00));
        QTest::addRow("%s the added tint", theme) << dark << filled(changeTint(Change::Added, dark).rgb());
        QTest::addRow("%s the removed band", theme) << dark << filled(wordBand(Change::Removed, dark).rgb());
        QTest::addRow("%s mid grey", theme) << dark << filled(qRgb(0x80, 0x80, 0x80));
        QTest::addRow("%s none", theme) << dark << filled(0);
        for (quint32 seed : {1u, 2u, 3u})
            QTest::addRow("%s spread %u", theme, seed) << dark << spread(seed);
    }
}

void TestSyntaxPalette::readableOnEveryTint()
{
    QFETCH(bool, dark);
    QFETCH(SyntaxColours, raw);
    const SyntaxColours palette = syntaxPaletteFor(raw, dark);
    const QColor backgrounds[] = {pane(dark), rowTint(DiffRowKind::Added, dark), rowTint(DiffRowKind::Removed, dark)};
    for (int i = 0; i < kSyntaxStyleCount; ++i) {
        const QColor colour = QColor::fromRgb(palette[i]);
        QCOMPARE(colour.alpha(), 255);
        for (const QColor& back : backgrounds) {
            const double ratio = contrastRatio(colour, back);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("style %1: %2 on %3 is %4:1")
                                                  .arg(i)
                                                  .arg(colour.name(), back.name())
                                                  .arg(ratio, 0, 'f', 2)));
        }
        // The budget: apart from the bands and the find highlight too.
        const double l = relativeLuminance(colour);
        QVERIFY2(dark ? l >= 0.57 : l <= 0.055, qPrintable(QStringLiteral("style %1: %2 has L %3")
                                                               .arg(i)
                                                               .arg(colour.name())
                                                               .arg(l, 0, 'f', 3)));
    }
}

void TestSyntaxPalette::keepsWhatReads_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QRgb>("raw");
    QTest::addColumn<bool>("kept");
    QTest::newRow("light: black") << false << qRgb(0, 0, 0) << true;
    QTest::newRow("light: the theme's text") << false << text(false).rgb() << true;
    QTest::newRow("light: dark navy") << false << qRgb(0x10, 0x20, 0x60) << true;
    QTest::newRow("light: pale yellow") << false << qRgb(0xff, 0xff, 0x99) << false;
    QTest::newRow("light: green") << false << qRgb(0x2e, 0x7d, 0x32) << false;
    QTest::newRow("light: orange") << false << qRgb(0xff, 0x55, 0x00) << false;
    QTest::newRow("dark: white") << true << qRgb(0xff, 0xff, 0xff) << true;
    QTest::newRow("dark: the theme's text") << true << text(true).rgb() << true;
    QTest::newRow("dark: pale green") << true << qRgb(0xa5, 0xd6, 0xa7) << true;
    QTest::newRow("dark: dark blue") << true << qRgb(0x00, 0x00, 0x80) << false;
    QTest::newRow("dark: red") << true << qRgb(0xbf, 0x03, 0x03) << false;
    QTest::newRow("dark: teal") << true << qRgb(0x00, 0x70, 0x7a) << false;
}

// A readable colour is painted as it is; any other keeps its hue and is
// changed no further than it has to be: halfway back towards the raw colour
// it no longer reads.
void TestSyntaxPalette::keepsWhatReads()
{
    QFETCH(bool, dark);
    QFETCH(QRgb, raw);
    QFETCH(bool, kept);
    const QRgb painted = syntaxColour(raw, dark);
    QVERIFY(readableSyntaxColour(painted, dark));
    QCOMPARE(painted == raw, kept);
    if (kept)
        return;
    QVERIFY2(hueDistance(hueOf(painted), hueOf(raw)) <= 6,
             qPrintable(QStringLiteral("%1 became %2").arg(QColor(raw).name(), QColor(painted).name())));
    const QRgb halfway = qRgb((qRed(raw) + qRed(painted)) / 2, (qGreen(raw) + qGreen(painted)) / 2,
                              (qBlue(raw) + qBlue(painted)) / 2);
    QVERIFY2(!readableSyntaxColour(halfway, dark),
             qPrintable(QStringLiteral("%1 became %2, though %3 reads").arg(QColor(raw).name(), QColor(painted).name(),
                                                                             QColor(halfway).name())));
}

// Text a definition leaves alone reads as in a plain row, whatever the raw
// palette says of it; a style without a colour of its own is the text too.
void TestSyntaxPalette::normalIsTheTextColour()
{
    for (bool dark : {false, true}) {
        SyntaxColours raw = filled(qRgb(0x80, 0x00, 0x80));
        raw[static_cast<int>(SyntaxStyle::Comment)] = 0;
        const SyntaxColours palette = syntaxPaletteFor(raw, dark);
        QCOMPARE(QColor::fromRgb(colourOf(palette, SyntaxStyle::Normal)), text(dark));
        QCOMPARE(QColor::fromRgb(colourOf(palette, SyntaxStyle::Comment)), text(dark));
        QVERIFY(QColor::fromRgb(colourOf(palette, SyntaxStyle::Keyword)) != text(dark));
    }
}

QTEST_MAIN(TestSyntaxPalette)
#include "test_syntaxpalette.moc"
