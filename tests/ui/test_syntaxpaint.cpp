// Rows painted in syntax colours. The styles are made by hand here: they
// are what the painter is given, whoever colours. A stretch of text "takes"
// a colour when its glyphs' fully covered pixels carry it (any font draws
// some), and text that should keep the theme's colour shows none of it.

#include "diffview/celllayout.h"
#include "diffview/diffpane.h"
#include "diffview/syntaxcolours.h"
#include "fixtures.h"
#include "header/statsbar.h"
#include "jobends.h"
#include "materialize/rowstyles.h"
#include "settings/settings.h"
#include "settings/settingswatch.h"
#include "theme/contrast.h"
#include "theme/theme.h"
#include "viewerharness.h"
#include "syntax/colouring.h"
#include "viewer/quillmere.h"
#include "viewer/viewoptions.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "rowscene.h"

using namespace patch;
using namespace patch::ui;
using patch::test::Scene;

namespace {

constexpr QRgb kLightKeyword = 0xffb000b0;
constexpr QRgb kLightString = 0xff007000;
constexpr QRgb kDarkKeyword = 0xffff80ff;
constexpr QRgb kDarkString = 0xff80ff80;

// Keyword and String in colours far from the text and from each other.
SyntaxColours handPalette(bool dark)
{
    SyntaxColours palette{};
    palette.fill(text(dark).rgb());
    palette[static_cast<int>(SyntaxStyle::Keyword)] = dark ? kDarkKeyword : kLightKeyword;
    palette[static_cast<int>(SyntaxStyle::String)] = dark ? kDarkString : kLightString;
    return palette;
}

QRgb colourOfStyle(SyntaxStyle style, bool dark)
{
    return colourOf(handPalette(dark), style);
}

using SideSpans = std::map<std::pair<int, RowSide>, std::vector<StyleSpan>>;

StyleSpan span(int start, int length, SyntaxStyle style)
{
    StyleSpan s;
    s.start = start;
    s.length = static_cast<std::uint16_t>(length);
    s.style = style;
    return s;
}

// The table as the colouring hands it over.
std::shared_ptr<const RowStyles> stylesOf(const std::shared_ptr<const FileRows>& rows, const SideSpans& given,
                                          qsizetype rowCount = -1)
{
    auto styles = std::make_shared<RowStyles>();
    styles->rows = rows;
    styles->rowCount = static_cast<std::int32_t>(rowCount >= 0 ? rowCount : rows->rows.size());
    for (int r = 0; r < styles->rowCount; ++r) {
        for (RowSide side : {RowSide::Old, RowSide::New}) {
            styles->sideStart.push_back(static_cast<std::uint32_t>(styles->spans.size()));
            const auto it = given.find({r, side});
            if (it != given.end())
                styles->spans.insert(styles->spans.end(), it->second.begin(), it->second.end());
        }
    }
    styles->sideStart.push_back(static_cast<std::uint32_t>(styles->spans.size()));
    return styles;
}

// The scene's rows, shared without being owned.
std::shared_ptr<const FileRows> sharedRows(const Scene& scene)
{
    return std::shared_ptr<const FileRows>(&scene.file, [](const FileRows*) {});
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12
        && std::abs(qBlue(a) - qBlue(b)) <= 12;
}

int pixelsOf(const QImage& image, const QRect& area, QRgb colour)
{
    int n = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += near(image.pixel(x, y), colour);
    return n;
}

// Cells [from, to) of the text area starting at `left`, `top` and `height`.
QRect cells(const Scene& scene, int left, int from, int to, int top, int height)
{
    const double cell = scene.delegate.charWidth();
    return QRect(static_cast<int>(std::ceil(left + from * cell)), top, static_cast<int>(std::floor((to - from) * cell)),
                 height);
}

// What a stretch shows: the colour wanted there, none of the one it must not.
QString stretchFault(const QImage& image, const QRect& area, QRgb wanted, QRgb unwanted)
{
    const int have = pixelsOf(image, area, wanted);
    const int stray = pixelsOf(image, area, unwanted);
    if (have > 0 && stray == 0)
        return QString();
    return QStringLiteral("%1 pixels of %2 and %3 of %4")
        .arg(have)
        .arg(QColor(wanted).name())
        .arg(stray)
        .arg(QColor(unwanted).name());
}

}  // namespace

class TestSyntaxPaint : public QObject {
    Q_OBJECT
    test::GitRepo m_repo;
    QString m_patch;  // one C line changed, by git

private slots:
    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        for (const char* line : {"int a;\n", "int b;\n"})
            QVERIFY(m_repo.write("a.c", line) && m_repo.commitAll(QString::fromLatin1(line)));
        m_patch = m_repo.writeScratch("a.patch", m_repo.git({"format-patch", "--stdout", "HEAD~1"}));
    }
    void init() { useTemporarySettings({}); }
    void sides_data();
    void sides();
    void paintedContrast_data();
    void paintedContrast();
    void ignoredStyles_data();
    void ignoredStyles();
    void layouts_data();
    void layouts();
    void wrappedLine_data();
    void wrappedLine();
    void paneKeepsStylesToTheirRows();
    void settingAndMenuEntry();
    void storedOffPaintsPlain();
    void sessionColoursReachThePane();
};

void TestSyntaxPaint::sides_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QString>("sign");
    QTest::addColumn<bool>("rightCell");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("band");
    QTest::addColumn<bool>("switchedOn");
    // What [0, 4) shows: the old side's Keyword, the new side's String or
    // the text colour (Normal).
    QTest::addColumn<int>("shown");
    const int keyword = int(SyntaxStyle::Keyword);
    const int string = int(SyntaxStyle::String);
    const int plain = int(SyntaxStyle::Normal);
    for (bool dark : {false, true}) {
        const char* t = dark ? "dark" : "light";
        QTest::addRow("%s unified context: new side", t) << dark << false << " " << false << false << false << true << string;
        QTest::addRow("%s unified removed: old side", t) << dark << false << "-" << false << false << false << true << keyword;
        QTest::addRow("%s unified added: new side", t) << dark << false << "+" << false << false << false << true << string;
        QTest::addRow("%s split context, left: old side", t) << dark << true << " " << false << false << false << true << keyword;
        QTest::addRow("%s split context, right: new side", t) << dark << true << " " << true << false << false << true << string;
        QTest::addRow("%s split removed: old side", t) << dark << true << "-" << false << false << false << true << keyword;
        QTest::addRow("%s split added: new side", t) << dark << true << "+" << true << false << false << true << string;
        QTest::addRow("%s selected: the selection's text", t) << dark << false << "+" << false << true << false << true << plain;
        QTest::addRow("%s split selected: the selection's text", t) << dark << true << " " << true << true << false << true << plain;
        QTest::addRow("%s word band: the text colour", t) << dark << false << "-" << false << false << true << true << plain;
        QTest::addRow("%s split word band: the text colour", t) << dark << true << "+" << true << false << true << true << plain;
        QTest::addRow("%s switched off", t) << dark << false << " " << false << false << false << false << plain;
    }
}

void TestSyntaxPaint::sides()
{
    QFETCH(bool, dark);
    QFETCH(bool, split);
    QFETCH(QString, sign);
    QFETCH(bool, rightCell);
    QFETCH(bool, selected);
    QFETCH(bool, band);
    QFETCH(bool, switchedOn);
    QFETCH(int, shown);
    Scene scene({sign}, split, dark);
    scene.file.rows[0].text = QStringLiteral("HHHH EEEE");
    if (band)
        scene.file.setSpans(0, InlineSpans{{0, 4}});
    scene.model.clear();
    scene.show();
    scene.delegate.setSyntaxPalette(handPalette(dark));
    scene.delegate.setSyntaxColoursShown(switchedOn);
    // Each side its own colour, whatever the kind, so that the side painted
    // is told by its colour; "EEEE" stays Normal.
    const std::shared_ptr<const FileRows> rows = sharedRows(scene);
    scene.delegate.setRowStyles(stylesOf(rows, {{{0, RowSide::Old}, {span(0, 4, SyntaxStyle::Keyword)}},
                                                {{0, RowSide::New}, {span(0, 4, SyntaxStyle::String)}}}),
                                rows);

    const int width = 1600;
    const QImage image = scene.paint(scene.rowShowing(0), width, selected);
    const QRect rect(0, 0, width, image.height());
    const RowCells rowCells = split ? splitCells(rect, scene.delegate.geometry()) : unifiedCells(rect, scene.delegate.geometry());
    const int left = (rightCell ? rowCells.right : rowCells.left).text.left();
    const QRgb textColour = (selected ? selectionText(dark) : text(dark)).rgb();
    const QRgb keyword = colourOfStyle(SyntaxStyle::Keyword, dark);
    const QRgb string = colourOfStyle(SyntaxStyle::String, dark);
    const QRect first = cells(scene, left, 0, 4, 0, image.height());
    const QRect rest = cells(scene, left, 5, 9, 0, image.height());

    const QRgb wanted = shown == int(SyntaxStyle::Keyword) ? keyword : shown == int(SyntaxStyle::String) ? string : textColour;
    for (QRgb other : {keyword, string, textColour}) {
        if (other != wanted)
            QVERIFY2(stretchFault(image, first, wanted, other).isEmpty(), qPrintable(stretchFault(image, first, wanted, other)));
    }
    // Normal text is the theme's, coloured row or not.
    QVERIFY2(stretchFault(image, rest, textColour, keyword).isEmpty(), qPrintable(stretchFault(image, rest, textColour, keyword)));
    QVERIFY(pixelsOf(image, rest, string) == 0);
}

void TestSyntaxPaint::paintedContrast_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("sign");
    for (bool dark : {false, true}) {
        for (const char* sign : {" ", "-", "+"})
            QTest::addRow("%s %s", dark ? "dark" : "light", *sign == '-' ? "removed" : *sign == '+' ? "added" : "context")
                << dark << QString::fromLatin1(sign);
    }
}

// Every style in the theme's palette, painted on its row: the glyphs'
// pixels stand 4.5:1 from the background as painted.
void TestSyntaxPaint::paintedContrast()
{
    QFETCH(bool, dark);
    QFETCH(QString, sign);
    Scene scene({sign}, false, dark);
    scene.file.rows[0].text = QStringLiteral("HHHH");
    scene.model.clear();
    scene.show();
    scene.delegate.setSyntaxPalette(syntaxPaletteFor(defaultRawSyntaxColours(dark), dark));
    const std::shared_ptr<const FileRows> rows = sharedRows(scene);
    const int width = 800;
    for (int style = 1; style < kSyntaxStyleCount; ++style) {
        const auto s = static_cast<SyntaxStyle>(style);
        scene.delegate.setRowStyles(stylesOf(rows, {{{0, RowSide::Old}, {span(0, 4, s)}}, {{0, RowSide::New}, {span(0, 4, s)}}}),
                                    rows);
        const QImage image = scene.paint(scene.rowShowing(0), width);
        const QRect area = cells(scene, scene.textLeft(width), 0, 4, 0, image.height());
        // The background: the pixel at the row's far right, past the text.
        const QColor back = QColor::fromRgb(image.pixel(width - 2, image.height() / 2));
        double best = 1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                best = std::max(best, contrastRatio(QColor::fromRgb(image.pixel(x, y)), back));
        QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("style %1: %2:1 on %3").arg(style).arg(best, 0, 'f', 2).arg(back.name())));
        QVERIFY(pixelsOf(image, area, colourOf(syntaxPaletteFor(defaultRawSyntaxColours(dark), dark), s)) > 0);
    }
}

void TestSyntaxPaint::ignoredStyles_data()
{
    QTest::addColumn<int>("made");
    QTest::newRow("for the rows shown (painted)") << 0;
    QTest::newRow("for a copy of the rows") << 1;
    QTest::newRow("for fewer rows") << 2;
    QTest::newRow("rows released") << 3;
    QTest::newRow("none") << 4;
}

// Styles are painted only on the rows they were made for.
void TestSyntaxPaint::ignoredStyles()
{
    QFETCH(int, made);
    Scene scene({QStringLiteral(" +")});
    scene.file.rows[0].text = QStringLiteral("HHHH");
    scene.file.rows[1].text = QStringLiteral("HHHH");
    scene.model.clear();
    scene.show();
    scene.delegate.setSyntaxPalette(handPalette(false));
    const std::shared_ptr<const FileRows> rows = sharedRows(scene);
    const SideSpans given{{{0, RowSide::New}, {span(0, 4, SyntaxStyle::Keyword)}}};
    std::shared_ptr<const RowStyles> styles;
    auto copy = std::make_shared<const FileRows>(scene.file);
    switch (made) {
    case 0: styles = stylesOf(rows, given); break;
    case 1: styles = stylesOf(copy, given); break;
    case 2: styles = stylesOf(rows, given, 1); break;
    case 3: {
        auto gone = std::make_shared<const FileRows>(scene.file);
        styles = stylesOf(gone, given);
        break;
    }
    default: break;
    }
    scene.delegate.setRowStyles(styles, rows);
    QCOMPARE(scene.delegate.paintedStyles() != nullptr, made == 0);
    const QImage image = scene.paint(scene.rowShowing(0), 800);
    const QRect first = cells(scene, scene.textLeft(800), 0, 4, 0, image.height());
    QCOMPARE(pixelsOf(image, first, kLightKeyword) > 0, made == 0);
    QCOMPARE(pixelsOf(image, first, text(false).rgb()) > 0, made != 0);
}

void TestSyntaxPaint::layouts_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("start");  // of the Keyword span, in units of the line
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("cell");   // where its text is drawn
    QTest::addColumn<int>("plainCell");  // a Normal "EEEE" after it
    QTest::addColumn<bool>("blanksShown");

    QTest::newRow("ASCII") << "HHHH EEEE" << 0 << 4 << 0 << 5 << false;
    QTest::newRow("after a tab") << "\tHHHH EEEE" << 1 << 4 << 4 << 9 << false;
    QTest::newRow("after two tabs and a letter") << "x\t\tHHHH EEEE" << 3 << 4 << 8 << 13 << false;
    QTest::newRow("after a mark") << QStringLiteral("\u200BHHHH EEEE") << 1 << 4 << 8 << 13 << false;
    QTest::newRow("after a shown tab") << "\tHHHH EEEE" << 1 << 4 << 4 << 9 << true;
    QTest::newRow("after accented letters") << QStringLiteral("\u00E9\u00E9 HHHH EEEE") << 3 << 4 << 3 << 8 << false;
    QTest::newRow("a shaped line") << QStringLiteral("HHHH EEEE \u05E9\u05DC\u05D5\u05DD") << 0 << 4 << 0 << 5 << false;
    QTest::newRow("a right-to-left word") << QStringLiteral("EEEE \u05E9\u05DC\u05D5\u05DD") << 5 << 4 << 5 << 0 << false;
    QTest::newRow("a shaped line, in the middle") << QStringLiteral("EEEE HHHH EEEE e\u0301") << 5 << 4 << 5 << 10 << false;
}

// Colours stand on the characters their spans name wherever the layout
// puts them, and change no width.
void TestSyntaxPaint::layouts()
{
    QFETCH(QString, line);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, cell);
    QFETCH(int, plainCell);
    QFETCH(bool, blanksShown);
    Scene scene({QStringLiteral("-")});
    scene.file.rows[0].text = line;
    if (blanksShown) {
        // The tab is a changed blank: an arrow on a band.
        scene.file.setSpans(0, InlineSpans{{0, 1}});
        scene.file.invisibleChanges.append(InvisibleChange{0, true, false});
    }
    scene.model.clear();
    scene.show();
    scene.delegate.setSyntaxPalette(handPalette(false));
    const int width = 1200;
    const int widthBefore = scene.delegate.lineWidth(0);
    const QImage plainImage = scene.paint(scene.rowShowing(0), width);
    const std::shared_ptr<const FileRows> rows = sharedRows(scene);
    scene.delegate.setRowStyles(stylesOf(rows, {{{0, RowSide::Old}, {span(start, length, SyntaxStyle::Keyword)}}}), rows);
    QCOMPARE(scene.delegate.lineWidth(0), widthBefore);
    const QImage image = scene.paint(scene.rowShowing(0), width);
    QCOMPARE(image.size(), plainImage.size());
    const int left = scene.textLeft(width);
    const QRect coloured = cells(scene, left, cell, cell + length, 0, image.height());
    const QRect plain = cells(scene, left, plainCell, plainCell + 4, 0, image.height());
    const QRgb textColour = text(false).rgb();
    // A font set without glyphs for a script draws nothing of it.
    if (pixelsOf(plainImage, coloured, textColour) == 0)
        QSKIP("the fonts here draw nothing of these characters");
    QVERIFY2(stretchFault(image, coloured, kLightKeyword, textColour).isEmpty(),
             qPrintable(stretchFault(image, coloured, kLightKeyword, textColour)));
    QVERIFY2(stretchFault(image, plain, textColour, kLightKeyword).isEmpty(),
             qPrintable(stretchFault(image, plain, textColour, kLightKeyword)));
    // Nothing but the colour changed: the same columns carry ink in both
    // pictures (up to a glyph edge's faint pixels), where a piece moved by
    // a cell would differ in several.
    const QColor back = QColor::fromRgb(plainImage.pixel(width - 2, image.height() / 2));
    auto inked = [&](const QImage& picture, int x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (contrastRatio(QColor::fromRgb(picture.pixel(x, y)), back) >= 2.0)
                return true;
        }
        return false;
    };
    int moved = 0;
    for (int x = left; x < image.width(); ++x)
        moved += inked(image, x) != inked(plainImage, x);
    QVERIFY2(moved <= 2, qPrintable(QStringLiteral("%1 columns differ").arg(moved)));
}

void TestSyntaxPaint::wrappedLine_data()
{
    QTest::addColumn<QString>("lead");
    QTest::newRow("drawn piece by piece") << QString();
    QTest::newRow("drawn as a paragraph") << QStringLiteral("e\u0301 ");
}

// A wrapped line's span on its last line is coloured there; its rows keep
// their height.
void TestSyntaxPaint::wrappedLine()
{
    QFETCH(QString, lead);
    Scene scene({QStringLiteral("+")});
    QString line = lead;
    for (int i = 0; i < 12; ++i)
        line += QStringLiteral("EEEE ");
    line += QStringLiteral("HHHH");
    scene.file.rows[0].text = line;
    scene.model.clear();
    scene.show();
    scene.setWrap(true);
    scene.delegate.setSyntaxPalette(handPalette(false));
    // A text area some 30 cells wide: the line takes three lines.
    const int width = scene.textLeft(800) + static_cast<int>(std::ceil(30.5 * scene.delegate.charWidth()));
    const int row = scene.rowShowing(0);
    const int heightBefore = scene.option(row, width).rect.height();
    QVERIFY(heightBefore >= 2 * scene.delegate.geometry().lineHeight);
    const std::shared_ptr<const FileRows> rows = sharedRows(scene);
    const auto start = static_cast<int>(line.size()) - 4;
    scene.delegate.setRowStyles(stylesOf(rows, {{{0, RowSide::New}, {span(start, 4, SyntaxStyle::Keyword)}}}), rows);
    QCOMPARE(scene.option(row, width).rect.height(), heightBefore);
    const QImage image = scene.paint(row, width);
    const int lineHeight = scene.delegate.geometry().lineHeight;
    const QRect firstLine(0, 0, image.width(), lineHeight);
    const QRect below(0, lineHeight, image.width(), image.height() - lineHeight);
    QCOMPARE(pixelsOf(image, firstLine, kLightKeyword), 0);
    QVERIFY(pixelsOf(image, below, kLightKeyword) > 0);
    QVERIFY(pixelsOf(image, firstLine, text(false).rgb()) > 0);
}

// The pane paints styles while the rows they were made for are shown:
// other rows shown meanwhile paint plain, and the styles count again when
// their rows come back. Setting them lays nothing out again.
void TestSyntaxPaint::paneKeepsStylesToTheirRows()
{
    DiffPane pane;
    pane.resize(800, 400);
    auto a = std::make_shared<const FileRows>(test::fileFromSigns({QStringLiteral(" -+")}));
    auto b = std::make_shared<const FileRows>(test::fileFromSigns({QStringLiteral(" -+")}));
    ViewState view;
    pane.showRows(a, view);
    QSignalSpy resets(pane.model(), &QAbstractItemModel::modelReset);
    QSignalSpy layouts(pane.model(), &QAbstractItemModel::layoutChanged);
    const auto styles = stylesOf(a, {{{0, RowSide::New}, {span(0, 1, SyntaxStyle::Keyword)}}});
    pane.setRowStyles(styles);
    QCOMPARE(pane.paintedStyles(), styles.get());
    pane.setSyntaxColoursShown(false);
    QVERIFY(!pane.paintedStyles());
    pane.setSyntaxColoursShown(true);
    QCOMPARE(pane.paintedStyles(), styles.get());
    pane.setSyntaxPalette(syntaxPaletteFor(defaultRawSyntaxColours(true), true));
    QCOMPARE(resets.count(), 0);
    QCOMPARE(layouts.count(), 0);

    pane.showRows(b, view);
    QVERIFY(!pane.paintedStyles());
    pane.showRows(a, view);
    QCOMPARE(pane.paintedStyles(), styles.get());
    pane.clearRows();
    QVERIFY(!pane.paintedStyles());
    pane.showRows(a, view);
    pane.setRowStyles(nullptr);
    QVERIFY(!pane.paintedStyles());

    // Styles that come before their rows count once the rows are shown.
    const auto early = stylesOf(b, {{{1, RowSide::Old}, {span(0, 1, SyntaxStyle::String)}}});
    pane.setRowStyles(early);
    QVERIFY(!pane.paintedStyles());
    pane.showRows(b, view);
    QCOMPARE(pane.paintedStyles(), early.get());
}

// The menu entry switches the pane and stores "SyntaxColours"; a hand edit
// of the file is followed too.
void TestSyntaxPaint::settingAndMenuEntry()
{
    ViewerHarness h(m_patch);
    QVERIFY(h.load());
    QVERIFY(h.waitForRows());
    auto* pane = h.viewer()->findChild<DiffPane*>();
    auto* bar = h.viewer()->findChild<StatsBar*>();
    QVERIFY(pane && bar);
    const std::shared_ptr<const FileRows> rows = pane->shownRows();
    QVERIFY(rows);
    const auto styles = stylesOf(rows, {{{1, RowSide::New}, {span(0, 3, SyntaxStyle::DataType)}}});
    pane->setRowStyles(styles);
    QCOMPARE(pane->paintedStyles(), styles.get());

    emit bar->syntaxColoursToggled(false);
    QVERIFY(!pane->paintedStyles());
    QVERIFY(!Settings::instance().syntaxColours());
    QFile file(Settings::instance().filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("SyntaxColours=false"));
    file.close();

    emit bar->syntaxColoursToggled(true);
    QCOMPARE(pane->paintedStyles(), styles.get());
    QVERIFY(Settings::instance().syntaxColours());

    // Edited by hand: the watch reads the file again.
    SettingsWatch* watch = Settings::instance().watch();
    QVERIFY(watch);
    QSignalSpy reread(watch, &SettingsWatch::reread);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[%General]\nSyntaxColours=false\nWrap=true\n");
    file.close();
    QVERIFY(reread.wait(10000));
    QVERIFY(test::drainQueuedCalls());
    QVERIFY(!pane->paintedStyles());
}

// A viewer opened with the setting off paints plain text, styles or not.
void TestSyntaxPaint::storedOffPaintsPlain()
{
    useTemporarySettings("[%General]\nSyntaxColours=false\n");
    ViewerHarness h(m_patch);
    QVERIFY(h.load());
    QVERIFY(h.waitForRows());
    auto* pane = h.viewer()->findChild<DiffPane*>();
    QVERIFY(pane && pane->shownRows());
    pane->setRowStyles(stylesOf(pane->shownRows(), {{{0, RowSide::Old}, {span(0, 1, SyntaxStyle::Variable)}}}));
    QVERIFY(!pane->paintedStyles());
    emit h.viewer()->findChild<StatsBar*>()->syntaxColoursToggled(true);
    QVERIFY(pane->paintedStyles());
}

// The colours the viewer's session makes for the shown file reach its pane,
// made for the rows shown, with the syntax library's palette; the file
// shown again from the rows held, in the other layout, keeps them.
void TestSyntaxPaint::sessionColoursReachThePane()
{
    ViewerHarness h(m_patch);
    QVERIFY(h.load());
    QVERIFY(h.waitForRows());
    auto* pane = h.viewer()->findChild<DiffPane*>();
    QVERIFY(pane && pane->shownRows());
    QTRY_VERIFY_WITH_TIMEOUT(pane->paintedStyles() != nullptr, 20000);
    const RowStyles* painted = pane->paintedStyles();
    QCOMPARE(painted, h.viewer()->session()->stylesFor(h.viewer()->currentFile()).get());
    QVERIFY(painted->madeFor(pane->shownRows()));
    // "int" on the added line is coloured (a type or a keyword, as every
    // version of the definitions has it).
    bool coloured = false;
    for (qsizetype r = 0; r < painted->rowCount; ++r)
        coloured = coloured || !painted->of(r, RowSide::New).isEmpty();
    QVERIFY(coloured);
    QVERIFY(rawSyntaxColoursReady());
    QCOMPARE(syntaxPaletteNow(false), syntaxPaletteFor(rawSyntaxColours(false), false));
    emit h.viewer()->findChild<StatsBar*>()->modeChanged(true);
    QVERIFY(pane->viewState().split());
    QCOMPARE(pane->paintedStyles(), painted);
}

QTEST_MAIN(TestSyntaxPaint)
#include "test_syntaxpaint.moc"
