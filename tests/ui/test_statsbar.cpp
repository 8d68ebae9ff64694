// The stats bar: totals text, mode chips and their signals, the options
// menu, tool-tips and the chip look.

#include "header/menuplacement.h"
#include "scalerows.h"
#include "header/statsbar.h"
#include "settings/settings.h"
#include "theme/theme.h"
#include "ui/showntooltip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using patch::Settings;
using namespace patch::ui;

namespace {

// Drives a real StatsBar through its child widgets and checks what it shows and which signals it
// sends. The helpers find a chip by its visible text, click the options chip and copy the menu's
// state while it is open, since the menu may be gone once the click returns. Settings are shared
// by the whole process, so init() resets them before each test row, and a row that needs a
// settings file writes it before it builds its bar. The later tests read pixels, palettes and
// layout positions, and one checks the menu placement arithmetic on bare rectangles.
QPushButton* chipNamed(const StatsBar& bar, const QString& text)
{
    const auto buttons = bar.findChildren<QPushButton*>();
    for (QPushButton* b : buttons) {
        // The text must match exactly: the options chip carries the single ellipsis character
        // U+2026, so three full stops would not find it.
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// A copy of one action's state, taken while the menu is up, so the checks never touch a QAction
// that has been deleted.
struct MenuEntry {
    QString text;
    bool checked = false;
    bool enabled = false;
};

// What the menu looked like at the moment it was open. If no visible menu was found, opened stays
// false and the other fields keep their defaults, so tests check opened first.
struct MenuSeen {
    bool opened = false;
    bool toolTipsVisible = false;
    // In global coordinates, because a popup menu is a window of its own; compare it only with
    // points passed through mapToGlobal().
    QPoint pos;
    QSize size;
    QList<MenuEntry> entries;
};

// Clicks the options chip; `whileOpen` runs once the menu is up and must
// close it (or delete the bar).
MenuSeen openOptionsMenu(StatsBar& bar, const std::function<void(QMenu*)>& whileOpen)
{
    MenuSeen seen;
    QPushButton* options = chipNamed(bar, QStringLiteral("\u2026"));
    // Queued before the click, because the click does not return until the menu closes; the
    // callback runs in the event loop that spins meanwhile. That is also why seen can be captured
    // by reference. With the bar as context, the callback is dropped if the bar dies first.
    QTimer::singleShot(0, &bar, [&bar, &seen, whileOpen] {
        QMenu* menu = bar.findChild<QMenu*>();
        // A menu that was created but is not on screen is closed and leaves opened false, so the
        // caller's check fails on that.
        if (!menu || !menu->isVisible()) {
            if (menu)
                menu->close();
            return;
        }
        // Everything is copied before whileOpen runs, since that call may delete the bar and the
        // menu with it.
        seen.opened = true;
        seen.toolTipsVisible = menu->toolTipsVisible();
        seen.pos = menu->pos();
        seen.size = menu->size();
        for (const QAction* a : menu->actions())
            seen.entries.append({a->text(), a->isChecked(), a->isEnabled()});
        whileOpen(menu);
    });
    // Nothing after this line may use the bar or the options pointer: whileOpen may have deleted
    // both. Only the local record is returned.
    options->click();
    return seen;
}

// Picks an entry by keyboard, as a user would. The index counts the menu's actions from 0 and must
// be in range: 0 trims context, 1 wraps lines, 2 is syntax colours, 3 reloads on change. Return
// also closes the menu, which lets the click in openOptionsMenu() finish.
void choose(QMenu* menu, int index)
{
    menu->setActiveAction(menu->actions().at(index));
    QTest::keyClick(menu, Qt::Key_Return);
}

// Escape closes the menu without triggering an entry, so the waiting click returns and no toggle
// should be reported.
void dismiss(QMenu* menu)
{
    QTest::keyClick(menu, Qt::Key_Escape);
}

}  // namespace

// Qt Test runs the private slots in the order they are declared and feeds each test from the slot
// of the same name ending in _data. A new test needs its declaration here, as a private slot, to
// be run at all.
class TestStatsBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void statsText_data();
    void statsText();
    void modeChips_data();
    void modeChips();
    void toolTips_data();
    void toolTips();
    void menuEntries_data();
    void menuEntries();
    void menuChoices_data();
    void menuChoices();
    void barDeletedWhileMenuOpen();
    void chipLook();
    void chipPaddingAndUnderline_data();
    void chipPaddingAndUnderline();
    void menuPlacement_data();
    void menuPlacement();
    void scaleAndSlot();

private:
    void useSettingsFile(const QByteArray& content);

    // Lives as long as the test object and is removed with it. Both settings directories used
    // here, lib and user, lie under it.
    QTemporaryDir m_dir;
};

void TestStatsBar::initTestCase()
{
    // Sends Qt's standard locations to test directories, so code that asks for them does not reach
    // the user's own files. It runs once, ahead of every test; if this slot fails, Qt Test runs
    // none of them.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

// Runs before each data row, not just each test, so a file written for one row cannot leak into
// the next. Empty content means no settings file, which leaves the defaults in force.
void TestStatsBar::init()
{
    useSettingsFile(QByteArray());
}

// Replaces the settings for the whole process. The directory is emptied first, so empty content
// gives a missing file rather than an empty one; menuChoices() relies on that difference.
void TestStatsBar::useSettingsFile(const QByteArray& content)
{
    const QString module = m_dir.filePath(QStringLiteral("lib"));
    QDir(module).removeRecursively();
    QVERIFY(QDir().mkpath(module));
    if (!content.isEmpty()) {
        QFile f(QDir(module).filePath(QStringLiteral("quillmere.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Comes last, when the file is written and closed, so the new settings find the full content.
    Settings::reinitializeForTesting({module, m_dir.filePath(QStringLiteral("user"))});
}

void TestStatsBar::statsText_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("expected");
    // Only a count of one takes the singular; zero reads "0 files". The removed count is preceded
    // by the minus sign U+2212, not a hyphen, and zero counts are still shown.
    QTest::newRow("one file, no lines") << 1 << 0 << 0 << QStringLiteral("1 file   +0 \u22120");
    QTest::newRow("two files") << 2 << 7 << 3 << QStringLiteral("2 files   +7 \u22123");
    QTest::newRow("no files") << 0 << 0 << 0 << QStringLiteral("0 files   +0 \u22120");
    // Large numbers appear as plain digits, with no grouping separators.
    QTest::newRow("large") << 1200 << 123456 << 98765
                           << QStringLiteral("1200 files   +123456 \u221298765");
}

void TestStatsBar::statsText()
{
    QFETCH(int, files);
    QFETCH(int, added);
    QFETCH(int, removed);
    StatsBar bar;
    bar.setStats(files, added, removed);
    const QLabel* label = bar.findChild<QLabel*>();
    QVERIFY(label);
    // Plain text keeps the label from guessing at markup in its content.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QTEST(label->text(), "expected");
}

void TestStatsBar::modeChips_data()
{
    QTest::addColumn<bool>("startSplit");
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<bool>("endSplit");

    QTest::newRow("Split from unified") << false << "Split" << 1 << true;
    // A click on the chip that is already active must stay silent: modeChanged reports a change of
    // mode, not a click. The third row checks the same after setSplit(true).
    QTest::newRow("Unified when unified") << false << "Unified" << 0 << false;
    QTest::newRow("Split after setSplit(true)") << true << "Split" << 0 << true;
    QTest::newRow("Unified after setSplit(true)") << true << "Unified" << 1 << false;
}

void TestStatsBar::modeChips()
{
    QFETCH(bool, startSplit);
    QFETCH(QString, click);
    QFETCH(int, emitted);
    QFETCH(bool, endSplit);

    StatsBar bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Attached before setSplit(), so the count of 0 further down covers the setter and the later
    // count covers the click alone.
    QSignalSpy spy(&bar, &StatsBar::modeChanged);
    QPushButton* unified = chipNamed(bar, QStringLiteral("Unified"));
    QPushButton* split = chipNamed(bar, QStringLiteral("Split"));
    QVERIFY(unified && split);
    // A new bar starts in unified mode; the rows with startSplit false build on this.
    QVERIFY(unified->isChecked());
    QVERIFY(unified->isFlat() && unified->isCheckable() && unified->autoExclusive());
    QCOMPARE(unified->focusPolicy(), Qt::NoFocus);

    bar.setSplit(startSplit);
    QCOMPARE(spy.count(), 0);  // the setter reports nothing
    QCOMPARE(split->isChecked(), startSplit);

    QTest::mouseClick(click == QLatin1String("Split") ? split : unified, Qt::LeftButton);
    QCOMPARE(spy.count(), emitted);
    // Rows that expect no signal have no first entry in the spy to read.
    if (emitted)
        QCOMPARE(spy.at(0).at(0).toBool(), endSplit);
    QCOMPARE(split->isChecked(), endSplit);
    QCOMPARE(unified->isChecked(), !endSplit);
}

void TestStatsBar::toolTips_data()
{
    QTest::addColumn<bool>("setHint");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("unified");
    QTest::addColumn<QString>("split");

    // The hint is left unset here, which shows the default key; the next row sets an empty hint,
    // and then the brackets go as well as the key.
    QTest::newRow("initial") << false << QString() << "Unified view (Alt+V)" << "Split view (Alt+V)";
    QTest::newRow("empty hint") << true << QString() << "Unified view" << "Split view";
    QTest::newRow("two keys") << true << "Ctrl+M / F7" << "Unified view (Ctrl+M / F7)"
                              << "Split view (Ctrl+M / F7)";
    // Key text holding angle brackets must reach the reader character for character, not turn into
    // bold type.
    QTest::newRow("markup-like keys shown as text") << true << "<b>Ctrl+<</b>"
                                                    << "Unified view (<b>Ctrl+<</b>)"
                                                    << "Split view (<b>Ctrl+<</b>)";
}

void TestStatsBar::toolTips()
{
    QFETCH(bool, setHint);
    QFETCH(QString, keys);
    StatsBar bar;
    if (setHint)
        bar.setShortcutHint(keys);
    QTEST(shownToolTip(chipNamed(bar, QStringLiteral("Unified"))->toolTip()), "unified");
    QTEST(shownToolTip(chipNamed(bar, QStringLiteral("Split"))->toolTip()), "split");
    // The options chip has no key in its tool-tip, so setShortcutHint() must leave it alone in
    // every row.
    QCOMPARE(chipNamed(bar, QStringLiteral("\u2026"))->toolTip(), QStringLiteral("View options"));
}

void TestStatsBar::menuEntries_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("wrapAllowed");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("trimChecked");
    QTest::addColumn<QString>("wrapText");
    QTest::addColumn<bool>("wrapEnabled");
    QTest::addColumn<bool>("wrapChecked");
    QTest::addColumn<bool>("syntaxChecked");
    QTest::addColumn<bool>("followChecked");

    const QString reason = QStringLiteral("over 5000 rows or 10000 characters per line");
    // The defaults: trimming, syntax colours and following are on, wrapping is off. Each later row
    // changes one setting, and the other entries must keep these values.
    QTest::newRow("no settings file") << QByteArray() << true << QString() << true
                                      << "Wrap long lines" << true << false << true << true;
    QTest::newRow("wrap on") << QByteArray("[%General]\nWrap=true\n") << true << QString() << true
                             << "Wrap long lines" << true << true << true << true;
    QTest::newRow("trim off") << QByteArray("[%General]\nTrimContext=false\n") << true << QString()
                              << false << "Wrap long lines" << true << false << true << true;
    // When wrapping is not available the entry is disabled, gives the reason in its text and shows
    // no check mark, even though the stored setting is true.
    QTest::newRow("wrap on but not allowed")
        << QByteArray("[%General]\nWrap=true\n") << false << reason << true
        << "Wrap long lines (disabled: over 5000 rows or 10000 characters per line)" << false
        << false << true << true;
    QTest::newRow("syntax colours off") << QByteArray("[%General]\nSyntaxColours=false\n") << true << QString()
                                        << true << "Wrap long lines" << true << false << false << true;
    QTest::newRow("follow off") << QByteArray("[%General]\nFollowChanges=false\n") << true << QString()
                                << true << "Wrap long lines" << true << false << true << false;
}

void TestStatsBar::menuEntries()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, wrapAllowed);
    QFETCH(QString, reason);

    useSettingsFile(settings);
    StatsBar bar;
    bar.resize(700, 40);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.setWrapAvailability(wrapAllowed, reason);
    QSignalSpy trimSpy(&bar, &StatsBar::trimContextToggled);
    QSignalSpy wrapSpy(&bar, &StatsBar::wrapToggled);

    const MenuSeen seen = openOptionsMenu(bar, dismiss);
    QVERIFY(seen.opened);
    QVERIFY(seen.toolTipsVisible);
    QPushButton* options = chipNamed(bar, QStringLiteral("\u2026"));
    // Under the chip, its right edge on the chip's: inside the window,
    // where a menu opened at the chip's left edge would stand out past it.
    QCOMPARE(seen.pos.y(), options->mapToGlobal(QPoint(0, options->height())).y());
    // A left position plus a width gives the first column past the menu, so it is compared with
    // the chip's width, not its last pixel. A chip ending at 794 with a menu 300 wide puts the
    // menu at 494.
    QCOMPARE(seen.pos.x() + seen.size.width(), options->mapToGlobal(QPoint(options->width(), 0)).x());
    const int barLeft = bar.mapToGlobal(QPoint(0, 0)).x();
    QVERIFY(seen.pos.x() >= barLeft);
    QVERIFY(seen.pos.x() + seen.size.width() <= barLeft + bar.width());
    // Checked before the entries are read by index, as a shorter list would be read past its end.
    QCOMPARE(seen.entries.size(), 4);
    QCOMPARE(seen.entries[0].text, QStringLiteral("Trim context to 3 lines"));
    QTEST(seen.entries[0].checked, "trimChecked");
    QVERIFY(seen.entries[0].enabled);
    QTEST(seen.entries[1].text, "wrapText");
    QTEST(seen.entries[1].enabled, "wrapEnabled");
    QTEST(seen.entries[1].checked, "wrapChecked");
    QCOMPARE(seen.entries[2].text, QStringLiteral("Syntax colours"));
    QVERIFY(seen.entries[2].enabled);
    QTEST(seen.entries[2].checked, "syntaxChecked");
    QCOMPARE(seen.entries[3].text, QStringLiteral("Reload when the file changes"));
    QVERIFY(seen.entries[3].enabled);
    QTEST(seen.entries[3].checked, "followChecked");

    // Dismissing reports nothing.
    QCOMPARE(trimSpy.count(), 0);
    QCOMPARE(wrapSpy.count(), 0);
}

void TestStatsBar::menuChoices_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("trimSignals");
    QTest::addColumn<int>("wrapSignals");
    QTest::addColumn<int>("syntaxSignals");
    QTest::addColumn<int>("followSignals");
    QTest::addColumn<bool>("value");

    // The signal carries the new state, the opposite of the stored one: trimming is on by default,
    // so choosing it reports false. In every row exactly one of the four signal counts is 1.
    QTest::newRow("trim turned off") << QByteArray() << 0 << 1 << 0 << 0 << 0 << false;
    QTest::newRow("trim turned on") << QByteArray("[%General]\nTrimContext=false\n") << 0 << 1 << 0 << 0 << 0
                                    << true;
    QTest::newRow("wrap turned on") << QByteArray() << 1 << 0 << 1 << 0 << 0 << true;
    QTest::newRow("wrap turned off") << QByteArray("[%General]\nWrap=true\n") << 1 << 0 << 1 << 0 << 0 << false;
    QTest::newRow("syntax colours turned off") << QByteArray() << 2 << 0 << 0 << 1 << 0 << false;
    QTest::newRow("syntax colours turned on") << QByteArray("[%General]\nSyntaxColours=false\n") << 2 << 0 << 0
                                              << 1 << 0 << true;
    QTest::newRow("follow turned off") << QByteArray() << 3 << 0 << 0 << 0 << 1 << false;
    QTest::newRow("follow turned on") << QByteArray("[%General]\nFollowChanges=false\n") << 3 << 0 << 0 << 0 << 1
                                      << true;
}

void TestStatsBar::menuChoices()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, entry);
    QFETCH(int, trimSignals);
    QFETCH(int, wrapSignals);
    QFETCH(int, syntaxSignals);
    QFETCH(int, followSignals);
    QFETCH(bool, value);

    useSettingsFile(settings);
    // Read after useSettingsFile(), which replaces the settings and with them the path.
    const QString file = Settings::instance().filePath();
    const QByteArray before = settings;

    StatsBar bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy trimSpy(&bar, &StatsBar::trimContextToggled);
    QSignalSpy wrapSpy(&bar, &StatsBar::wrapToggled);
    QSignalSpy syntaxSpy(&bar, &StatsBar::syntaxColoursToggled);
    QSignalSpy followSpy(&bar, &StatsBar::followChangesToggled);
    const MenuSeen seen = openOptionsMenu(bar, [entry](QMenu* m) { choose(m, entry); });
    QVERIFY(seen.opened);
    QCOMPARE(trimSpy.count(), trimSignals);
    QCOMPARE(wrapSpy.count(), wrapSignals);
    QCOMPARE(syntaxSpy.count(), syntaxSignals);
    QCOMPARE(followSpy.count(), followSignals);
    // Picks the spy whose signal the row expects, with follow as the last resort. Its count was
    // just compared with 1, so the first entry exists.
    QSignalSpy& fired = trimSignals ? trimSpy : wrapSignals ? wrapSpy : syntaxSignals ? syntaxSpy : followSpy;
    QCOMPARE(fired.at(0).at(0).toBool(), value);

    // The bar reports; it never stores.
    QCOMPARE(QFileInfo::exists(file), !before.isEmpty());
    if (!before.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
    QVERIFY(!bar.findChild<QMenu*>());  // the menu does not pile up
}

// Deletes the bar from inside the event loop its own menu is running. Getting back from the click
// without a crash is part of the test: the bar's handler must not touch its members once the menu
// has closed.
void TestStatsBar::barDeletedWhileMenuOpen()
{
    // On the heap because the callback deletes it. The QPointer turns null when the bar goes,
    // which the test checks afterwards.
    QPointer<StatsBar> bar = new StatsBar;
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    // A local flag outlives the bar, so it can still be read after the deletion.
    bool emitted = false;
    connect(bar, &StatsBar::trimContextToggled, this, [&emitted] { emitted = true; });
    connect(bar, &StatsBar::wrapToggled, this, [&emitted] { emitted = true; });
    connect(bar, &StatsBar::syntaxColoursToggled, this, [&emitted] { emitted = true; });
    const MenuSeen seen = openOptionsMenu(*bar, [&bar](QMenu*) { delete bar; });
    QVERIFY(seen.opened);
    QVERIFY(bar.isNull());
    QVERIFY(!emitted);
}

void TestStatsBar::chipLook()
{
    StatsBar bar;
    bar.setScale(UiScale{2.0});
    bar.resize(400, 60);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QPushButton* unified = chipNamed(bar, QStringLiteral("Unified"));
    QPushButton* split = chipNamed(bar, QStringLiteral("Split"));

    // The active chip carries an accent underline two scaled pixels high
    // at the bottom of its inner rectangle; the other chip has none.
    const auto underline = [](QPushButton* chip) {
        const QImage image = chip->grab().toImage();
        // The last row of the image is height - 1, so this skips one pixel of border. At scale 2
        // the underline takes four rows: in a chip 48 high they are 43 to 46, and the two samples
        // are its first and last.
        const int innerBottom = chip->height() - 2;
        const QRgb top = image.pixelColor(chip->width() / 2, innerBottom - 3).rgb();
        const QRgb bottom = image.pixelColor(chip->width() / 2, innerBottom).rgb();
        // Differing samples mean the underline is not the full height. The zero returned then has
        // no opacity, so it can never equal an accent colour, which is opaque.
        return top == bottom ? bottom : QRgb(0);
    };
    for (const bool dark : {false, true}) {
        bar.setDark(dark);
        bar.setSplit(false);
        QCOMPARE(underline(unified), accent(dark).rgb());
        QVERIFY(underline(split) != accent(dark).rgb());
        bar.setSplit(true);
        QCOMPARE(underline(split), accent(dark).rgb());
        QVERIFY(underline(unified) != accent(dark).rgb());
    }
    // These rely on how the loop ended: dark, with Split active. A change in the loop's order
    // changes what is expected here.
    QCOMPARE(split->palette().color(QPalette::ButtonText), accent(true));
    QCOMPARE(unified->palette().color(QPalette::ButtonText), patch::ui::text(true));
    QCOMPARE(bar.palette().color(QPalette::Window), patch::ui::window(true));
}

void TestStatsBar::chipPaddingAndUnderline_data()
{
    // Supplies the scale column that the test fetches.
    addScaleRows();
}

// In a bar squeezed narrower than it asks for, a mode chip keeps its text
// and a scaled padding on both sides, and the active chip's underline lies
// below the text's lowest ink.
void TestStatsBar::chipPaddingAndUnderline()
{
    QFETCH(double, scale);
    const UiScale s{scale};
    StatsBar bar;
    bar.setScale(s);
    // Long totals compete with the chips for room, so at the minimum width a chip that can shrink
    // would lose its text.
    bar.setStats(12345, 678901, 234567);
    bar.resize(bar.minimumSizeHint().width(), s.px(40));
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    for (const QString& name : {QStringLiteral("Unified"), QStringLiteral("Split")}) {
        QPushButton* chip = chipNamed(bar, name);
        const int text = QFontMetrics(chip->font()).horizontalAdvance(name);
        // With text 60 wide and s.px(8) giving 12, the chip must be at least 84 wide.
        QVERIFY2(chip->width() >= text + 2 * s.px(8), qPrintable(QStringLiteral("%1: %2 < %3 + padding")
                                                                   .arg(name).arg(chip->width()).arg(text)));
    }
    QPushButton* unified = chipNamed(bar, QStringLiteral("Unified"));
    const QImage image = unified->grab().toImage();
    const QRgb line = accent(false).rgb();
    // Two pixels in and halfway down is inside the padding, so this is the chip's background and
    // not text.
    const QRgb ground = image.pixelColor(2, image.height() / 2).rgb();
    // The underline: the rows at the bottom that are accent across the chip.
    int underlineTop = image.height() - 2;
    // Two columns are tested because the active chip's text is accent coloured too, and a letter
    // could cross one of them. With a height of 24 and an underline on rows 21 and 22, the search
    // starts at 22 and stops at 21.
    while (underlineTop > 0 && image.pixelColor(image.width() / 2, underlineTop - 1).rgb() == line
           && image.pixelColor(image.width() / 4, underlineTop - 1).rgb() == line)
        --underlineTop;
    QVERIFY(underlineTop < image.height() - 2);
    QVERIFY(image.height() - 1 - underlineTop <= std::max(1, s.px(2)) + 1);
    // The text's lowest ink (anything but the chip's ground) stands above it.
    int inkBottom = -1;
    // Rows run downwards and the last hit wins, which gives the lowest ink. The side padding is
    // left out so the chip's edges do not count as text.
    for (int y = 0; y < underlineTop; ++y)
        for (int x = s.px(8); x < image.width() - s.px(8); ++x)
            if (image.pixelColor(x, y).rgb() != ground)
                inkBottom = y;
    QVERIFY(inkBottom > 0);
    // Asks for at least one clear row between the two: with the underline starting at 21, ink may
    // reach 19 at most.
    QVERIFY2(inkBottom < underlineTop - 1, qPrintable(QStringLiteral("ink %1, underline %2").arg(inkBottom).arg(underlineTop)));
}

void TestStatsBar::menuPlacement_data()
{
    QTest::addColumn<QRect>("control");
    QTest::addColumn<QSize>("menu");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("pos");
    // Covers x from 100 up to 800 and y from 50 up to 550, both ends exclusive; the rows below are
    // worked out against these edges.
    const QRect window(100, 50, 700, 500);
    // The control ends at 770 + 24 = 794, so the menu starts at 794 - 300 = 494, and its top is 60
    // + 24 = 84.
    QTest::newRow("at the right edge: right-aligned") << QRect(770, 60, 24, 24) << QSize(300, 60) << window
                                                      << QPoint(494, 84);
    // Right alignment would give 134 - 300 = -166, left of the window, so the window's left edge
    // 100 is used.
    QTest::newRow("at the left edge: moved right") << QRect(110, 60, 24, 24) << QSize(300, 60) << window
                                                   << QPoint(100, 84);
    QTest::newRow("wider than the window") << QRect(770, 60, 24, 24) << QSize(900, 60) << window
                                           << QPoint(100, 84);
    // Below, the menu would end at 524 + 60 = 584, past 550; above, it starts at 500 - 60 = 440,
    // which is inside.
    QTest::newRow("no room below: above") << QRect(770, 500, 24, 24) << QSize(300, 60) << window
                                          << QPoint(494, 440);
    // Below ends at 624 and above would start at -200, so neither fits and the menu stays below.
    QTest::newRow("room neither below nor above: below") << QRect(770, 200, 24, 24) << QSize(300, 400) << window
                                                         << QPoint(494, 224);
    // Touching the edge counts as fitting: 84 + 466 = 550 and 100 + 700 = 800.
    QTest::newRow("exactly fits below") << QRect(770, 60, 24, 24) << QSize(700, 466) << window
                                        << QPoint(100, 84);
}

void TestStatsBar::menuPlacement()
{
    QFETCH(QRect, control);
    QFETCH(QSize, menu);
    QFETCH(QRect, window);
    QTEST(menuPosition(control, menu, window), "pos");
}

void TestStatsBar::scaleAndSlot()
{
    StatsBar bar;
    bar.setScale(UiScale{1.5});
    QPushButton* options = chipNamed(bar, QStringLiteral("\u2026"));
    // Equal minimum and maximum sizes fix the chip, so the layout can neither stretch nor squeeze
    // it.
    QCOMPARE(options->minimumSize(), QSize(36, 36));
    QCOMPARE(options->maximumSize(), QSize(36, 36));
    QCOMPARE(bar.font().pixelSize(), 17);
    QCOMPARE(bar.findChild<QLabel*>()->font().pixelSize(), 17);
    QCOMPARE(bar.layout()->spacing(), 12);

    auto* slotLayout = qobject_cast<QHBoxLayout*>(bar.slot()->layout());
    QVERIFY(slotLayout);
    // The slot adds no margin or spacing of its own, so whatever is placed in it lines up with the
    // rest of the bar.
    QCOMPARE(slotLayout->contentsMargins(), QMargins());
    QCOMPARE(slotLayout->spacing(), 0);
    // The slot sits between the totals and the chips.
    auto* layout = qobject_cast<QHBoxLayout*>(bar.layout());
    // indexOf() gives -1 for a widget that is not in the layout, so this also proves the slot was
    // added.
    QCOMPARE(layout->indexOf(bar.slot()), 1);
    QCOMPARE(layout->indexOf(bar.findChild<QLabel*>()), 0);
}

QTEST_MAIN(TestStatsBar)
#include "test_statsbar.moc"
