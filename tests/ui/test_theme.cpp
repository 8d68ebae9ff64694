// Scale arithmetic, palette roles and fonts.

#include "theme/theme.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTest>

#include <limits>

using namespace patch::ui;

using RoleFunction = QColor (*)(bool);
// QFETCH and addColumn move values through QVariant, which needs the function pointer type
// registered as a metatype; without this line the "role" column in roles_data() would not compile.
Q_DECLARE_METATYPE(RoleFunction)

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds the private slots by name: a slot ending in _data fills a table, and the slot
    // without that suffix then runs once per row. Renaming one half of a pair breaks the link, and
    // QFETCH then finds no data.
    void px_data();
    void px();
    void hostFactor_data();
    void hostFactor();
    void roles_data();
    void roles();
    void translucentRoles();
    void fontSizes_data();
    void fontSizes();
    void monoFontIsFixedPitch_data();
    void monoFontIsFixedPitch();
    void uiFontsStayProportionalOnMonospaceWidgets_data();
    void uiFontsStayProportionalOnMonospaceWidgets();
};

void TestTheme::px_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("1.0 x 12") << 1.0 << 12.0 << 12;
    QTest::newRow("1.5 x 12") << 1.5 << 12.0 << 18;
    QTest::newRow("1.5 x 11 half up") << 1.5 << 11.0 << 17;
    QTest::newRow("1.25 x 10 half up") << 1.25 << 10.0 << 13;
    QTest::newRow("1.25 x -10 half away from zero") << 1.25 << -10.0 << -13;
    QTest::newRow("1.5 x -11 half away from zero") << 1.5 << -11.0 << -17;
    QTest::newRow("1.1 x 3 rounds down") << 1.1 << 3.0 << 3;
    // The product is -3.6, which is nearer to -4 than to -3.
    QTest::newRow("1.2 x -3 rounds toward zero") << 1.2 << -3.0 << -4;
    QTest::newRow("0.4 x 4") << 0.4 << 4.0 << 2;
    QTest::newRow("0.25 x 4") << 0.25 << 4.0 << 1;
    // 0.4 rounds to 0, so px() has no lower bound of one pixel; the font sizes below do have one.
    QTest::newRow("0.1 x 4") << 0.1 << 4.0 << 0;
    QTest::newRow("zero") << 1.75 << 0.0 << 0;
}

void TestTheme::px()
{
    QFETCH(double, factor);
    QFETCH(double, value);
    QTEST(UiScale{factor}.px(value), "expected");
}

// A reported factor is kept only if it is a positive number up to and including kMaxFactor.
// Anything else becomes 1.0 and is not clamped to the nearest limit, as the row just above the
// maximum shows.
void TestTheme::hostFactor_data()
{
    QTest::addColumn<double>("reported");
    QTest::addColumn<double>("factor");
    QTest::newRow("1.5") << 1.5 << 1.5;
    QTest::newRow("zero") << 0.0 << 1.0;
    QTest::newRow("negative") << -2.0 << 1.0;
    // NaN makes every ordered comparison false, so a check that only rejects values <= 0 or above
    // the maximum would let it through.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1.0;
    QTest::newRow("1e300") << 1e300 << 1.0;
    QTest::newRow("largest usable") << UiScale::kMaxFactor << UiScale::kMaxFactor;
    QTest::newRow("just above it") << UiScale::kMaxFactor * 1.01 << 1.0;
}

void TestTheme::hostFactor()
{
    QFETCH(double, reported);
    QTEST(UiScale::fromHost(reported).factor, "factor");
}

void TestTheme::roles_data()
{
    QTest::addColumn<RoleFunction>("role");
    QTest::addColumn<QString>("dark");
    QTest::addColumn<QString>("light");

    // The cast gives the streamed value exactly the column's type, which Qt Test checks against
    // the type declared in addColumn.
    QTest::newRow("window") << RoleFunction(window) << "#121212" << "#FFFFFF";
    QTest::newRow("text") << RoleFunction(text) << "#EEEEEE" << "#212121";
    QTest::newRow("mutedText") << RoleFunction(mutedText) << "#BDBDBD" << "#575757";
    QTest::newRow("border") << RoleFunction(border) << "#333333" << "#E0E0E0";
    QTest::newRow("pane") << RoleFunction(pane) << "#1E1E1E" << "#FAFAFA";
    QTest::newRow("field") << RoleFunction(field) << "#1E1E1E" << "#F5F5F5";
    QTest::newRow("selection") << RoleFunction(selection) << "#0077B6" << "#006FA8";
    QTest::newRow("selectionText") << RoleFunction(selectionText) << "#FFFFFF" << "#FFFFFF";
    QTest::newRow("accent") << RoleFunction(accent) << "#0288D1" << "#0288D1";
    QTest::newRow("green") << RoleFunction(green) << "#81C784" << "#1B5E20";
    QTest::newRow("red") << RoleFunction(red) << "#E57373" << "#B71C1C";
    QTest::newRow("blue") << RoleFunction(blue) << "#64B5F6" << "#0D47A1";
    QTest::newRow("amber") << RoleFunction(amber) << "#E0A030" << "#9A4D00";
    QTest::newRow("control") << RoleFunction(control) << "#7A7A7A" << "#7A7A7A";
}

void TestTheme::roles()
{
    QFETCH(RoleFunction, role);
    QFETCH(QString, dark);
    QFETCH(QString, light);
    // QColor equality includes alpha, and a #RRGGBB string parses as opaque, so a translucent role
    // fails here even if its red, green and blue match.
    QCOMPARE(role(true), QColor(dark));
    QCOMPARE(role(false), QColor(light));
    QCOMPARE(role(true).alpha(), 255);
}

void TestTheme::translucentRoles()
{
    // rgb() leaves alpha out, so colour and opacity are checked apart. Alpha is compared as an
    // 8-bit value: 0.20 x 255 = 51, and 0.12 x 255 = 30.6 comes out as 31.
    QCOMPARE(accentTint(true).rgb(), QColor("#0288D1").rgb());
    QCOMPARE(accentTint(true).alpha(), 51);   // 0.20
    QCOMPARE(accentTint(false).rgb(), QColor("#0288D1").rgb());
    QCOMPARE(accentTint(false).alpha(), 31);  // 0.12
    QCOMPARE(hover(true), QColor(255, 255, 255, 22));
    QCOMPARE(hover(false), QColor(0, 0, 0, 14));
}

void TestTheme::fontSizes_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("ui");
    QTest::addColumn<int>("small");
    QTest::addColumn<int>("mono");
    QTest::newRow("1.0") << 1.0 << 12 << 11 << 12;
    QTest::newRow("1.5") << 1.5 << 18 << 17 << 18;
    // 12 x 0.01 = 0.12 would round to 0, which QFont::setPixelSize() refuses with a warning, so
    // the sizes are held at 1 or more.
    QTest::newRow("tiny scale stays drawable") << 0.01 << 1 << 1 << 1;
}

void TestTheme::fontSizes()
{
    QFETCH(double, factor);
    // Turns any warning logged from here on into a failure, so it has to come before the first
    // font is built.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    const UiScale scale{factor};
    QTEST(uiFont(scale).pixelSize(), "ui");
    QTEST(smallUiFont(scale).pixelSize(), "small");
    QTEST(monoFont(scale).pixelSize(), "mono");
    // family() returns the family that was asked for, not the one matched, so this holds on
    // machines without the font installed.
    QCOMPARE(uiFont(scale).family(), QStringLiteral("Segoe UI"));
    QCOMPARE(monoFont(scale).family(), QStringLiteral("Consolas"));
    QVERIFY(!uiFont(scale).italic());
    QVERIFY(!monoFont(scale).italic());
    QCOMPARE(uiFont(scale).weight(), QFont().weight());
}

void TestTheme::monoFontIsFixedPitch_data()
{
    QTest::addColumn<double>("factor");
    QTest::newRow("1.0") << 1.0;
    QTest::newRow("1.5") << 1.5;
}

void TestTheme::monoFontIsFixedPitch()
{
    QFETCH(double, factor);
    const QFont font = monoFont(UiScale{factor});
    // QFontInfo describes the font actually matched on this machine, so the test depends on the
    // installed fonts; the failure message names the family that was picked.
    const QFontInfo info(font);
    QVERIFY2(info.fixedPitch(), qPrintable(info.family()));
    const QFontMetricsF metrics(font);
    const qreal m = metrics.horizontalAdvance(QLatin1Char('M'));
    // Without this, a font reporting zero widths would pass all the equalities below.
    QVERIFY(m > 0);
    QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')), m);
    QCOMPARE(metrics.horizontalAdvance(QLatin1Char('0')), m);
    // Measuring the glyphs together also catches kerning or ligatures that would break column
    // alignment.
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("Mi0")), 3 * m);
}

void TestTheme::uiFontsStayProportionalOnMonospaceWidgets_data()
{
    QTest::addColumn<bool>("small");
    QTest::newRow("UI font") << false;
    QTest::newRow("small UI font") << true;
}

void TestTheme::uiFontsStayProportionalOnMonospaceWidgets()
{
    // A painter resolves the font it is given against the font of the widget
    // it paints on: on the diff list, whose font is the monospace one, a UI
    // font must still come out as the face it is on its own, also where its
    // family is missing and the toolkit substitutes one.
    QFETCH(bool, small);
    const UiScale scale{1.0};
    const QFont ui = small ? smallUiFont(scale) : uiFont(scale);
    // resolve() keeps the attributes set explicitly on the UI font and takes the rest from the
    // monospace one, so anything uiFont() or smallUiFont() left unset would leak in here.
    const QFont onList = ui.resolve(monoFont(scale));
    QCOMPARE(QFontInfo(onList).family(), QFontInfo(ui).family());
    QCOMPARE(QFontInfo(onList).fixedPitch(), QFontInfo(ui).fixedPitch());
    // Checks the request itself, since the matched face could be right by chance while the hint
    // came from the other font.
    QCOMPARE(onList.styleHint(), QFont::SansSerif);
}

// Creates the application object before the slots run; fonts and their metrics need one.
QTEST_MAIN(TestTheme)
#include "test_theme.moc"
