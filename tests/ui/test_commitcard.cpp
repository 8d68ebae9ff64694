// The commit card: texts of a real git mail, folding, dates, and outside
// text that must show exactly (no markup, no mnemonics, elided at the right).

#include "cardlabels.h"
#include "header/commitcard.h"
#include "theme/theme.h"
#include "ui/showntooltip.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <ctime>

using patch::CommitInfo;
using namespace patch::ui;

namespace {

// The two arrows are part of the button's text: pointing down while the details row shows, right
// while it is folded. Comparisons of the subject text need the matching prefix, including its two
// blanks.
const QString kOpen = QStringLiteral("\u25BE  ");
const QString kFolded = QStringLiteral("\u25B8  ");

// Takes the first push button found below the card, so it relies on the subject line being that
// button. The result is null if there is none, and the tests use it unchecked.
QPushButton* subjectButton(const CommitCard& card)
{
    return card.findChild<QPushButton*>();
}

// The author, date, SHA and counts labels in row order.
QList<QLabel*> detailLabels(const CommitCard& card)
{
    return cardDetailLabels(card);
}

// The value of each mail header of a format-patch mail, folded lines joined.
QHash<QByteArray, QString> mailHeaders(const QByteArray& mail, QByteArray* hash)
{
    // Only the block before the first empty line is read, so a line with a colon in the message or
    // diff can't be taken for a header. A header that occurs twice keeps its later value.
    QHash<QByteArray, QString> headers;
    QByteArray last;
    const QList<QByteArray> lines = mail.split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            break;
        // The mbox separator has a blank after From, unlike the author header with its colon. It
        // is tested before the colon case because the time in that line has colons too. With a
        // 40-digit hash the next blank is at index 45, so 45 - 5 takes all 40 digits.
        if (line.startsWith("From ")) {
            *hash = line.mid(5, line.indexOf(' ', 5) - 5);
        } else if ((line.startsWith(' ') || line.startsWith('\t')) && !last.isEmpty()) {
            // The continuation keeps its leading blank, which separates it from the text before.
            // The card is left to cope with the blanks, as it would with a real folded header.
            headers[last] += QString::fromUtf8(line);
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            last = line.left(colon);
            headers[last] = QString::fromUtf8(line.mid(colon + 1).trimmed());
        }
    }
    return headers;
}

QImage rendered(QWidget* w)
{
    // The same size, format and transparent fill as in expectedSubject, since comparing two images
    // takes all of these into account.
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Empty render flags leave out the window background and the child widgets, so the image holds
    // only what the widget paints itself.
    w->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// `shown` drawn as the subject line draws its text: left-aligned in the
// button less 2 pixels each side, elided at the right.
QImage expectedSubject(QPushButton* b, const QString& shown)
{
    QImage image(b->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(b->palette().color(QPalette::ButtonText));
    p.setFont(b->font());
    // A button 500 pixels wide leaves 496 for the text. The same 4 pixels are subtracted where
    // outsideTextShownExactly works out whether the text was elided.
    const QRect r = b->rect().adjusted(2, 0, -2, 0);
    // No mnemonic flag is passed, so drawText paints each ampersand as a plain character. A card
    // that swallowed one or underlined a letter would give a different image.
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(b->font()).elidedText(shown, Qt::ElideRight, r.width()));
    return image;
}

}  // namespace

// Qt Test runs initTestCase first and then the other slots in order. A slot whose name ends in
// _data fills the table for its namesake, which runs once per row. Each test builds its own card;
// what they share is the time zone set at the start, on which the expected local times depend.
class TestCommitCard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void gitMailTexts();
    void detailTexts_data();
    void detailTexts();
    void dates_data();
    void dates();
    void folding();
    void outsideTextShownExactly_data();
    void outsideTextShownExactly();
    void ampersandStealsNoKey();
    void look();
};

void TestCommitCard::initTestCase()
{
    // Three hours east of UTC, without relying on installed zone data.
    qputenv("TZ", "QMT-3");
    // A POSIX TZ value counts the hours to add to local time to reach UTC, so -3 means UTC+3.
    // tzset makes the C library take up the changed variable.
    tzset();
}

void TestCommitCard::gitMailTexts()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // HOME in the temporary directory and the switched-off system configuration keep the machine's
    // git settings, such as another name or a signing rule, out of the mail.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    env.insert(QStringLiteral("GIT_AUTHOR_DATE"), QStringLiteral("2024-01-01T10:00:00+0200"));
    env.insert(QStringLiteral("GIT_COMMITTER_DATE"), QStringLiteral("2024-01-01T10:00:00+0200"));
    // Returns the standard output, or nothing when git exits with an error. The setup calls ignore
    // the result; a failure there surfaces at the check that the mail is not empty.
    const auto git = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("git"), args);
        p.waitForFinished(20000);
        return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
    };
    git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral(".")});
    // The non-ASCII letters make git write the name as an encoded word, and the double blank must
    // come out as a single one in the author label.
    git({QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Jörg  Straße")});
    git({QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("j@example.org")});
    QFile f(dir.filePath(QStringLiteral("a.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("one\ntwo\n");
    f.close();
    git({QStringLiteral("add"), QStringLiteral("a.txt")});
    git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
         QStringLiteral("Add the first file")});
    const QByteArray mail = git({QStringLiteral("format-patch"), QStringLiteral("-1"),
                                 QStringLiteral("--stdout")});
    QVERIFY(!mail.isEmpty());

    QByteArray hash;
    const QHash<QByteArray, QString> h = mailHeaders(mail, &hash);
    QVERIFY(h.value("From").startsWith(QLatin1String("=?UTF-8?q?")));  // git encodes the name
    // The header values go in raw, with the encoded name and the [PATCH] tag, because decoding and
    // trimming them is the card's work under test.
    CommitInfo c;
    c.sha = QString::fromLatin1(hash);
    c.subject = h.value("Subject");
    c.author = h.value("From");
    c.date = h.value("Date");
    // The counts are not read from the mail. Setting only the added lines also shows that the
    // removed count starts at 0.
    c.added = 2;

    CommitCard card;
    card.resize(1200, 100);  // room for every text whole
    card.setCommit(&c);
    QVERIFY(!card.isHidden());
    QCOMPARE(subjectButton(card)->text(), kOpen + QStringLiteral("Add the first file"));
    const QList<QLabel*> labels = detailLabels(card);
    QCOMPARE(labels.size(), 4);
    QCOMPARE(labels[0]->text(), QStringLiteral("Author  Jörg Straße <j@example.org>"));
    // 10:00 at +0200 is 08:00 UTC, hence 11:00 in the test zone. The tooltip keeps the sender's
    // own form with its offset.
    QCOMPARE(labels[1]->text(), QStringLiteral("Date  2024-01-01 11:00"));
    QCOMPARE(labels[1]->toolTip(), QStringLiteral("Mon, 1 Jan 2024 10:00:00 +0200"));
    QCOMPARE(hash.size(), 40);
    QCOMPARE(labels[2]->text(), QStringLiteral("SHA  ") + QString::fromLatin1(hash.left(8)));
    QCOMPARE(labels[2]->toolTip(), QString::fromLatin1(hash));
    QCOMPARE(labels[3]->text(), QStringLiteral("+2 \u22120"));
}

void TestCommitCard::detailTexts_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("sha");
    QTest::addColumn<QString>("authorText");
    QTest::addColumn<QString>("shaText");

    // An empty author gives an empty label, not a bare caption. The ten-digit SHA is cut to its
    // first eight digits.
    QTest::newRow("empty author") << QString() << "abc1234def" << QString() << "SHA  abc1234d";
    QTest::newRow("short sha shown whole") << "Ann <a@b>" << "abc12" << "Author  Ann <a@b>"
                                           << "SHA  abc12";
    QTest::newRow("no sha") << "Ann" << QString() << "Author  Ann" << QString();
    // Blanks between two neighbouring encoded words don't count as text. The one blank in the
    // shown name comes from the underscore, which stands for a blank in the q encoding.
    QTest::newRow("encoded words and blanks")
        << "=?UTF-8?B?w4FsdmFy?=   =?UTF-8?q?_N=C3=BA=C3=B1ez?= <a@b>" << "1"
        << "Author  Álvar Núñez <a@b>" << "SHA  1";
    // The tag in brackets is dropped from subjects only; an author's name that looks the same must
    // stay whole.
    QTest::newRow("name like a patch subject stays") << "[PATCH] Bot <b@c>" << "1"
                                                     << "Author  [PATCH] Bot <b@c>" << "SHA  1";
}

void TestCommitCard::detailTexts()
{
    QFETCH(QString, author);
    QFETCH(QString, sha);
    CommitInfo c;
    c.author = author;
    c.sha = sha;
    c.subject = QStringLiteral("s");
    c.added = 1;
    c.removed = 12;
    CommitCard card;
    card.setCommit(&c);
    const QList<QLabel*> labels = detailLabels(card);
    QCOMPARE(labels.size(), 4);  // every label keeps its place in the row
    QTEST(labels[0]->text(), "authorText");
    QTEST(labels[2]->text(), "shaText");
    // The tooltip holds the full SHA even where the label shows it shortened, and is empty when
    // there is no SHA.
    QCOMPARE(labels[2]->toolTip(), sha);
    QCOMPARE(labels[3]->text(), QStringLiteral("+1 \u221212"));
    QCOMPARE(labels[1]->text(), QString());  // no date
}

void TestCommitCard::dates_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");

    QTest::newRow("git's form") << "Mon, 1 Jan 2024 10:00:00 +0200" << "2024-01-01 11:00";
    QTest::newRow("without weekday") << "1 Jan 2024 10:00:00 +0200" << "2024-01-01 11:00";
    // 23:30 at -0100 is 00:30 UTC on the 2nd, so local time is 03:30 and the date changes as well.
    QTest::newRow("day rolls over") << "Mon, 1 Jan 2024 23:30:00 -0100" << "2024-01-02 03:30";
    QTest::newRow("trailing zone comment") << "Mon, 1 Jan 2024 10:00:00 +0200 (CEST)"
                                           << "2024-01-01 11:00";
    QTest::newRow("GMT") << "Mon, 1 Jan 2024 10:00:00 GMT" << "2024-01-01 13:00";
    // PST is eight hours behind UTC: 10:00 becomes 18:00 UTC and then 21:00 local.
    QTest::newRow("PST") << "Mon, 1 Jan 2024 10:00:00 PST" << "2024-01-01 21:00";
    QTest::newRow("two-digit year, 2000s") << "Mon, 1 Jan 24 10:00:00 +0000" << "2024-01-01 13:00";
    QTest::newRow("two-digit year, 1900s") << "Sun, 1 Jan 95 10:00:00 +0000" << "1995-01-01 13:00";
    QTest::newRow("lower-case names") << "mon, 1 jan 2024 10:00:00 +0200" << "2024-01-01 11:00";
    QTest::newRow("no blank after comma") << "Mon,1 Jan 2024 10:00:00 +0200" << "2024-01-01 11:00";
    // Text that can't be read as a date comes back unchanged, so the reader still sees what the
    // mail said.
    QTest::newRow("not a date") << "yesterday at noon" << "yesterday at noon";
    // 1 January 2024 was a Monday. A weekday that contradicts the date makes the whole text count
    // as unreadable.
    QTest::newRow("wrong weekday") << "Tue, 1 Jan 2024 10:00:00 +0200"
                                   << "Tue, 1 Jan 2024 10:00:00 +0200";
    QTest::newRow("unclosed comment") << "Mon, 1 Jan 2024 10:00:00 +0200 (CEST"
                                      << "Mon, 1 Jan 2024 10:00:00 +0200 (CEST";
    // CEST is accepted above as a comment after a numeric offset, but not as the zone itself.
    QTest::newRow("unknown zone name") << "Mon, 1 Jan 2024 10:00:00 CEST"
                                       << "Mon, 1 Jan 2024 10:00:00 CEST";
    QTest::newRow("empty") << QString() << QString();
    // The forms of commit logs.
    QTest::newRow("git log") << "Thu Apr 25 18:57:00 2024 +0800" << "2024-04-25 13:57";
    QTest::newRow("git log, one-digit day") << "Fri Apr 5 18:57:00 2024 -0100" << "2024-04-05 22:57";
    QTest::newRow("git log, wrong weekday") << "Fri Apr 25 18:57:00 2024 +0800"
                                            << "Fri Apr 25 18:57:00 2024 +0800";
    // The first number is seconds since 1970 in UTC, here 10:00, so local time is 13:00. The
    // second is the committer's offset and must not shift the result, as the next row shows with
    // another value.
    QTest::newRow("hg, west of UTC") << "1704103200 18000" << "2024-01-01 13:00";
    QTest::newRow("hg, east of UTC") << "1704103200 -3600" << "2024-01-01 13:00";
    QTest::newRow("hg, not a number") << "1704103200x 0" << "1704103200x 0";
    QTest::newRow("brz") << "Sat 2027-01-02 04:05:23 +0000" << "2027-01-02 07:05";
    // 04:05 at +0130 is 02:35 UTC, which is 05:35 local.
    QTest::newRow("brz, offset") << "Sat 2027-01-02 04:05:23 +0130" << "2027-01-02 05:35";
    QTest::newRow("brz, wrong weekday") << "Sun 2027-01-02 04:05:23 +0000" << "Sun 2027-01-02 04:05:23 +0000";
    // Without a zone the moment is not fixed, so the text is shown as it stands instead of
    // assuming one.
    QTest::newRow("brz, no zone") << "Sat 2027-01-02 04:05:23" << "Sat 2027-01-02 04:05:23";
}

void TestCommitCard::dates()
{
    QFETCH(QString, raw);
    // Each row is checked twice: on the formatting function alone, then through the label, which
    // adds its caption and keeps the raw text as tooltip.
    QTEST(formatCommitDate(raw), "shown");

    CommitInfo c;
    c.date = raw;
    CommitCard card;
    card.setCommit(&c);
    const QLabel* date = detailLabels(card).at(1);
    QFETCH(QString, shown);
    QCOMPARE(date->text(), shown.isEmpty() ? QString() : QStringLiteral("Date  ") + shown);
    QCOMPARE(date->toolTip(), raw);
}

void TestCommitCard::folding()
{
    CommitInfo first;
    first.subject = QStringLiteral("[PATCH 1/2] First");
    CommitInfo second;
    second.subject = QStringLiteral("[PATCH 2/2] Second");

    // Inside a parent, as in the viewer: the parent gives the card its width.
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* cardWidget = new CommitCard;
    layout->addWidget(cardWidget);
    host.resize(400, 80);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    CommitCard& card = *cardWidget;
    // The host is already shown, and showing a parent shows its children unless they were hidden
    // explicitly. So an empty card must have hidden itself.
    QVERIFY(card.isHidden());
    card.setCommit(&first);
    QPushButton* subject = subjectButton(card);
    // Folding hides the widget that holds the four labels, not each label. isHidden reports that
    // widget's own state, whether or not its parents are visible.
    QWidget* row = detailLabels(card).at(0)->parentWidget();
    QVERIFY(!card.isHidden());
    QVERIFY(!row->isHidden());
    QCOMPARE(subject->text(), kOpen + QStringLiteral("First"));
    QCOMPARE(subject->toolTip(), QStringLiteral("First"));

    QTest::mouseClick(subject, Qt::LeftButton);
    QVERIFY(card.collapsed());
    QVERIFY(row->isHidden());
    QCOMPARE(subject->text(), kFolded + QStringLiteral("First"));

    // The folded state carries over to the next commit, and through a file
    // that has none.
    card.setCommit(&second);
    QCOMPARE(subject->text(), kFolded + QStringLiteral("Second"));
    card.clearCommit();
    QVERIFY(card.isHidden());
    card.setCommit(&first);
    QVERIFY(!card.isHidden());
    QVERIFY(row->isHidden());

    QTest::mouseClick(subject, Qt::LeftButton);
    QVERIFY(!card.collapsed());
    QVERIFY(!row->isHidden());
    QCOMPARE(subject->text(), kOpen + QStringLiteral("First"));

    // A null commit must hide the card just as clearCommit does.
    card.setCommit(nullptr);
    QVERIFY(card.isHidden());
}

void TestCommitCard::outsideTextShownExactly_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("elided");

    QTest::newRow("markup") << "Use <b>bold</b> & <i>x</i>" << 600
                            << "Use <b>bold</b> & <i>x</i>" << false;
    QTest::newRow("ampersands") << "Pass &v && &&& to the parser" << 600
                                << "Pass &v && &&& to the parser" << false;
    // The expected text is the full subject although the button can't fit it: the tooltip must
    // hold all of it, and expectedSubject does the eliding itself.
    QTest::newRow("long subject elided")
        << QStringLiteral("Rework the scanner so that every state of the machine is explicit and "
                          "tested byte for byte against the reference tools")
        << 500
        << QStringLiteral("Rework the scanner so that every state of the machine is explicit and "
                          "tested byte for byte against the reference tools")
        << true;
}

void TestCommitCard::outsideTextShownExactly()
{
    QFETCH(QString, subject);
    QFETCH(int, width);
    QFETCH(QString, shown);
    QFETCH(bool, elided);

    CommitInfo c;
    c.subject = subject;
    // The other fields carry markup too. The date is unreadable as a date on purpose, so it must
    // pass through unchanged.
    c.author = QStringLiteral("<b>Eve</b> & Co");
    c.date = QStringLiteral("<i>soon</i>");
    c.sha = QStringLiteral("<b>ad</b>");
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* card = new CommitCard;
    layout->addWidget(card);
    card->setCommit(&c);
    host.resize(width, 80);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QPushButton* button = subjectButton(*card);
    QVERIFY(button->width() <= width);  // shrinks with the card instead of widening it
    // Qt shows a tooltip that looks like HTML as rich text, so the comparison is made on what the
    // reader would see, not on the stored string.
    QCOMPARE(shownToolTip(button->toolTip()), shown);
    QCOMPARE(rendered(button), expectedSubject(button, kOpen + shown));
    const QString fitted = QFontMetrics(button->font())
                               .elidedText(kOpen + shown, Qt::ElideRight, button->width() - 4);
    // Checks the row itself: the long subject must really overflow at this width and the short
    // ones must fit, or the image comparison would not cover the case it is named for.
    QCOMPARE(fitted.endsWith(QChar(0x2026)), elided);

    // A QLabel guesses the format by default and would turn the <b> tags into bold type.
    for (QLabel* label : detailLabels(*card))
        QCOMPARE(label->textFormat(), Qt::PlainText);
    const QList<QLabel*> labels = detailLabels(*card);
    QCOMPARE(labels[0]->text(), QStringLiteral("Author  <b>Eve</b> & Co"));
    QCOMPARE(shownToolTip(labels[1]->toolTip()), QStringLiteral("<i>soon</i>"));
    QCOMPARE(shownToolTip(labels[2]->toolTip()), QStringLiteral("<b>ad</b>"));
}

void TestCommitCard::ampersandStealsNoKey()
{
    CommitInfo c;
    c.subject = QStringLiteral("Pass &v to the parser");
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* card = new CommitCard;
    // This button has a real mnemonic, Alt+X, and serves as the control: if its click arrives, key
    // presses do reach the shortcuts of this window.
    auto* control = new QPushButton(QStringLiteral("&x"));
    layout->addWidget(card);
    layout->addWidget(control);
    card->setCommit(&c);
    host.show();
    // Shortcuts work only in the active window, so being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&host));

    QVERIFY(subjectButton(*card)->shortcut().isEmpty());
    QSignalSpy clicked(control, &QPushButton::clicked);
    QTest::keyClick(&host, Qt::Key_V, Qt::AltModifier);
    // The same key path reaches a real mnemonic, which clicks after a short
    // animation; by then a stolen Alt+V would have toggled the card.
    QTest::keyClick(&host, Qt::Key_X, Qt::AltModifier);
    QTRY_COMPARE(clicked.count(), 1);
    QVERIFY(!card->collapsed());
}

void TestCommitCard::look()
{
    CommitInfo c;
    c.subject = QStringLiteral("s");
    CommitCard card;
    card.setCommit(&c);
    // Scale and theme are set after the commit, so they must also reach labels that are already
    // filled.
    card.setScale(UiScale{1.5});
    card.setDark(true);
    const QList<QLabel*> labels = detailLabels(card);
    QCOMPARE(subjectButton(card)->font().pixelSize(), 18);
    QCOMPARE(labels[0]->font().pixelSize(), 17);
    QCOMPARE(labels[0]->parentWidget()->layout()->spacing(), 15);
    QCOMPARE(card.palette().color(QPalette::Window), patch::ui::window(true));
    QCOMPARE(subjectButton(card)->palette().color(QPalette::ButtonText), patch::ui::text(true));
    QCOMPARE(labels[0]->palette().color(QPalette::WindowText), patch::ui::text(true));
    // Only the author has the full text colour; date, SHA and counts are muted.
    for (int i = 1; i < 4; ++i)
        QCOMPARE(labels[i]->palette().color(QPalette::WindowText), mutedText(true));
    QVERIFY(!card.autoFillBackground());
}

// Supplies main with a QApplication, which widgets need. The class is declared in a .cpp file, so
// its moc output has to be included after it.
QTEST_MAIN(TestCommitCard)
#include "test_commitcard.moc"
