// The commit card's whole message: a series written by git format-patch and
// by git send-email (quoted-printable and base64 bodies) at test time, each
// commit's panel compared with what `git log --format=%B` says of it; the
// panel closed at first and its choice kept from commit to commit; the
// keyboard, the copy keys and the context menu's Copy; a message past the
// scan's bound; a patch changed on disk; the card in the narrowest compact
// window with the panel open.

#include "cardlabels.h"
#include "scalerows.h"
#include "support/fixtures.h"
#include "viewerharness.h"

#include "header/commitcard.h"
#include "header/messagetext.h"
#include "materialize/messagejob.h"
#include "scan/records.h"
#include "viewer/adaptivelayout.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <cmath>
#include <memory>

using namespace patch;
using namespace patch::test;
using patch::ui::CommitCard;

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// Three commits whose messages have several paragraphs: an indented block,
// text beyond ASCII, and characters that disguise text.
struct Commit {
    const char* file;
    const char* content;
    const char* message;
};

const Commit kCommits[] = {
    {"a.txt", "a\nb\n",
     "Grow a by one line\n\nThe first paragraph says why,\nover two lines.\n\n    an indented block\n    "
     "kept as written\n\nSigned-off-by: A U Thor <author@example.com>"},
    {"b.txt", "b\n",
     "Add b, with caf\xC3\xA9 in the body\n\nNa\xC3\xAFve r\xC3\xA9sum\xC3\xA9 text, and a long line "
     "that a mailer would have to fold or encode because it goes on well past seventy-six characters.\n\n"
     "Second paragraph: \xE2\x80\x9Cquoted\xE2\x80\x9D."},
    {"c.txt", "c\n",
     "Mark what hides\n\nA right-to-left override \xE2\x80\xAE here, and a zero-width\xE2\x80\x8B space.\n\n"
     "Last paragraph."},
};

// `git log --format=%B` of one commit, its blank lines at the end dropped,
// with the marks an independent reading of the rule gives these messages.
QString expectedMessage(const GitRepo& repo, const QByteArray& hash)
{
    QString text = QString::fromUtf8(repo.git({"log", "-1", "--format=%B", QString::fromLatin1(hash)}));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    text.replace(QChar(0x202E), QStringLiteral("[U+202E]"));
    text.replace(QChar(0x200B), QStringLiteral("[U+200B]"));
    return text;
}

QPlainTextEdit* panelOf(CommitCard& card)
{
    return card.findChild<QPlainTextEdit*>();
}

QPushButton* chipOf(CommitCard& card)
{
    for (QPushButton* b : card.findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String("Message"))
            return b;
    }
    return nullptr;
}

// The stand-in sendmail: each mail git send-email hands it goes into
// `mbox` behind a mailbox separator.
QString writeSendmail(const QString& folder, const QString& mbox)
{
    const QString script = folder + QStringLiteral("/sendmail");
    const QByteArray text = "#!/bin/sh\n{ printf 'From 0000000000000000000000000000000000000000 Mon Sep 17 00:00:00 "
                            "2001\\n'; cat; } >> '"
        + mbox.toUtf8() + "'\n";
    if (!writeFile(script, text) || !QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return script;
}

bool haveSendEmail()
{
    return haveTool(QStringLiteral("git-send-email")) || QFile::exists(QStringLiteral("/usr/lib/git-core/git-send-email"));
}

// The card of a viewer that has loaded its patch and the first file's
// rows; null when they did not come.
CommitCard* loadedCard(ViewerHarness& h)
{
    if (!h.load() || !h.waitForRows())
        return nullptr;
    return h.viewer()->findChild<CommitCard*>();
}

// Shows commit `c`'s first file and waits for the panel, when open, to
// hold a text.
bool showCommit(ViewerHarness& h, CommitCard& card, int c)
{
    const ScanOutcome* o = h.viewer()->outcome();
    if (!o || c >= o->commits.size() || o->commits.at(c).fileIndices.isEmpty())
        return false;
    h.viewer()->selectFile(o->commits.at(c).fileIndices.first());
    return !card.messageOpen() || waitUntil([&] { return !card.shownMessageText().isEmpty(); });
}

}  // namespace

class TestCommitMessage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void shownText_data();
    void shownText();
    void shownRange_data();
    void shownRange();
    void messageAsGitLogSays_data();
    void messageAsGitLogSays();
    void closedAtFirstAndKeptAcrossCommits();
    void keyboardAndCopy();
    void messagePastTheBound();
    void patchChangedOnDisk();
    void tabReachesTheChip_data();
    void tabReachesTheChip();
    void narrowestCompactWindow_data();
    void narrowestCompactWindow();

private:
    QString series(const QString& form);

    GitRepo m_repo;
    QString m_base;
    QList<QByteArray> m_hashes;
};

void TestCommitMessage::initTestCase()
{
    useTemporarySettings(QByteArray());
    QVERIFY(m_repo.isValid());
    QVERIFY(m_repo.write("base.txt", "base\n"));
    QVERIFY(m_repo.commitAll("base"));
    m_base = QString::fromLatin1(m_repo.git({"rev-parse", "HEAD"}).trimmed());
    for (const Commit& c : kCommits) {
        QVERIFY(m_repo.write(QString::fromLatin1(c.file), c.content));
        QVERIFY(m_repo.commitAll(QString::fromUtf8(c.message)));
    }
    m_hashes = m_repo.git({"rev-list", "--reverse", m_base + "..HEAD"}).trimmed().split('\n');
    QCOMPARE(m_hashes.size(), 3);
}

// The series as `form` writes it: "format-patch", "log" (git log -p), or
// git send-email with the transfer encoding named.
QString TestCommitMessage::series(const QString& form)
{
    const QString mbox = m_repo.scratch(form + QStringLiteral(".mbox"));
    if (QFile::exists(mbox))
        return mbox;
    bool ok = false;
    if (form == QLatin1String("format-patch")) {
        const QByteArray mails = m_repo.git({"format-patch", "--stdout", m_base + "..HEAD"}, &ok);
        return ok && writeFile(mbox, mails) ? mbox : QString();
    }
    if (form == QLatin1String("log")) {
        const QByteArray log = m_repo.git({"log", "-p", "--reverse", m_base + "..HEAD"}, &ok);
        return ok && writeFile(mbox, log) ? mbox : QString();
    }
    const QString folder = m_repo.scratch(form);
    if (!QDir().mkpath(folder))
        return QString();
    m_repo.git({"format-patch", "-q", "-o", folder, m_base + "..HEAD"}, &ok);
    const QString sendmail = writeSendmail(folder, mbox);
    if (!ok || sendmail.isEmpty())
        return QString();
    QStringList args{"send-email", "--quiet", "--confirm=never", "--no-validate", "--to=list@example.org",
                     "--from=author@example.com", "--sendmail-cmd=" + sendmail, "--transfer-encoding=" + form};
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.patch")}, QDir::Files, QDir::Name))
        args.append(folder + QLatin1Char('/') + name);
    m_repo.git(args, &ok);
    return ok ? mbox : QString();
}

void TestCommitMessage::shownText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "One\n\nTwo" << false << "One\n\nTwo";
    QTest::newRow("a tab stays") << "a\tb" << false << "a\tb";
    QTest::newRow("line separator marked") << "a\u2028b\nc" << false << "a[U+2028]b\nc";
    QTest::newRow("override marked") << "x\u202Ey" << false << "x[U+202E]y";
    QTest::newRow("escape marked") << "a\x1b[31mb" << false << "a[U+001B][31mb";
    QTest::newRow("line feed at the end kept") << "a\n" << false << "a\n";
    QTest::newRow("cut: ellipsis on a line of its own") << "a\nb" << true << "a\nb\n\u2026";
    QTest::newRow("cut, empty") << "" << true << "\u2026";
    QTest::newRow("empty") << "" << false << "";
}

void TestCommitMessage::shownText()
{
    QFETCH(QString, text);
    QFETCH(bool, cut);
    QFETCH(QString, shown);
    QCOMPARE(patch::ui::shownMessage(text, cut), shown);
}

void TestCommitMessage::shownRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("selected");  // the shown text the range covers
    QTest::newRow("plain") << "One needle\nTwo" << 4 << 6 << "needle";
    QTest::newRow("after a mark") << "x\u202Ey needle" << 4 << 6 << "needle";
    QTest::newRow("on the next line, after marks") << "\u200B\u200B\nneedle" << 3 << 6 << "needle";
    QTest::newRow("the hidden character itself") << "x\u202Ey" << 1 << 1 << "[U+202E]";
    QTest::newRow("across lines") << "ab\ncd" << 1 << 3 << "b\nc";
    QTest::newRow("past the end: none") << "abc" << 3 << 1 << QString();
    QTest::newRow("running past the end: cut there") << "abc" << 1 << 9 << "bc";
    QTest::newRow("past the bound: none") << QString(patch::ui::kMaxMessageChars + 10, QLatin1Char('a'))
                                          << int(patch::ui::kMaxMessageChars + 2) << 3 << QString();
}

void TestCommitMessage::shownRange()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, selected);
    const patch::ui::ShownRange range = patch::ui::shownMessageRange(text, start, length);
    if (selected.isNull()) {
        QCOMPARE(range.start, qsizetype(-1));
        return;
    }
    QCOMPARE(patch::ui::shownMessage(text, false).mid(range.start, range.length), selected);
}

void TestCommitMessage::messageAsGitLogSays_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("format-patch") << "format-patch";
    QTest::newRow("git log -p") << "log";
    QTest::newRow("send-email quoted-printable") << "quoted-printable";
    QTest::newRow("send-email base64") << "base64";
}

void TestCommitMessage::messageAsGitLogSays()
{
    QFETCH(QString, form);
    const bool sent = form != QLatin1String("format-patch") && form != QLatin1String("log");
    if (sent && !haveSendEmail())
        QSKIP("git send-email is not installed");
    const QString mbox = series(form);
    QVERIFY(!mbox.isEmpty());
    // The job alone, on the scan's outcome (scanned in pieces too).
    const ScanOutcome scanned = scanFile(mbox);
    QCOMPARE(scanned.commits.size(), m_hashes.size());
    for (int c = 0; c < m_hashes.size(); ++c) {
        const MessageRead read = runMessageJob(makeMessageJob(mbox, scanned, c));
        QVERIFY2(read.note.isEmpty(), qPrintable(read.note));
        QCOMPARE(read.commitIndex, c);
        QVERIFY(!read.cut);
        QVERIFY(!read.text.isEmpty());
        // A log's message begins with its subject; a mail's subject is a header.
        QCOMPARE(scanned.commits.at(c).message.withSubject, form == QLatin1String("log"));
    }
    if (sent) {
        const QByteArray mails = readFile(mbox);
        QVERIFY(mails.contains("Content-Transfer-Encoding: " + form.toLatin1()));
        QVERIFY(!mails.contains("caf\xC3\xA9 in the body"));  // the body is really encoded
    }
    ViewerHarness h(mbox);
    auto* card = loadedCard(h);
    QVERIFY(card);
    QCOMPARE(h.viewer()->outcome()->commits.size(), m_hashes.size());
    card->setMessageOpen(true);
    for (int c = 0; c < m_hashes.size(); ++c) {
        QVERIFY(showCommit(h, *card, c));
        QCOMPARE(card->shownMessageText(), expectedMessage(m_repo, m_hashes.at(c)));
    }
}

void TestCommitMessage::closedAtFirstAndKeptAcrossCommits()
{
    ViewerHarness h(series(QStringLiteral("format-patch")));
    auto* card = loadedCard(h);
    QVERIFY(card && !card->isHidden());
    QPlainTextEdit* panel = panelOf(*card);
    QPushButton* chip = chipOf(*card);
    QVERIFY(panel && chip);
    // Closed at first: nothing asked for, nothing shown.
    QSignalSpy wanted(card, &CommitCard::messageWanted);
    QVERIFY(showCommit(h, *card, 1));
    QVERIFY(!card->messageOpen());
    QVERIFY(!chip->isChecked());
    QVERIFY(panel->isHidden());
    QCOMPARE(wanted.count(), 0);

    // Opened by the chip; open on the next commit and the one after.
    chip->click();
    QVERIFY(card->messageOpen());
    QVERIFY(waitUntil([&] { return !card->shownMessageText().isEmpty(); }));
    QVERIFY(panel->isVisible());
    QCOMPARE(card->shownMessageText(), expectedMessage(m_repo, m_hashes.at(1)));
    for (const int c : {2, 0}) {
        QVERIFY(showCommit(h, *card, c));
        QVERIFY(card->messageOpen());
        QVERIFY(chip->isChecked());
        QVERIFY(panel->isVisible());
        QCOMPARE(card->shownMessageText(), expectedMessage(m_repo, m_hashes.at(c)));
    }
    // Closed, it stays closed on the next commit.
    chip->click();
    QVERIFY(!card->messageOpen());
    QVERIFY(panel->isHidden());
    const int asked = wanted.count();
    QVERIFY(showCommit(h, *card, 1));
    QVERIFY(!card->messageOpen());
    QVERIFY(panel->isHidden());
    QCOMPARE(wanted.count(), asked);

    // Open, away to another commit and straight back before its message
    // comes: the first commit's message is asked for again and shown.
    chip->click();
    QVERIFY(waitUntil([&] { return card->shownMessageText() == expectedMessage(m_repo, m_hashes.at(1)); }));
    const ScanOutcome* o = h.viewer()->outcome();
    h.viewer()->selectFile(o->commits.at(2).fileIndices.first());
    h.viewer()->selectFile(o->commits.at(1).fileIndices.first());
    QVERIFY(waitUntil([&] { return card->shownMessageText() == expectedMessage(m_repo, m_hashes.at(1)); }));
}

void TestCommitMessage::keyboardAndCopy()
{
    ViewerHarness h(series(QStringLiteral("format-patch")));
    auto* card = loadedCard(h);
    QVERIFY(card);
    h.window()->activateWindow();
    QPushButton* chip = chipOf(*card);
    QPlainTextEdit* panel = panelOf(*card);
    QVERIFY(chip && panel);
    // The chip is a stop of the Tab chain, and Space opens and closes it.
    QVERIFY(chip->focusPolicy() & Qt::TabFocus);
    chip->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(chip->hasFocus());
    QTest::keyClick(chip, Qt::Key_Space);
    QVERIFY(card->messageOpen());
    QVERIFY(waitUntil([&] { return !card->shownMessageText().isEmpty(); }));
    QCOMPARE(card->shownMessageText(), expectedMessage(m_repo, m_hashes.at(0)));

    // Ctrl+C in the panel copies the selection, and only it.
    const QString whole = panel->toPlainText();
    const QString wanted = QStringLiteral("The first paragraph says why,");
    const qsizetype at = whole.indexOf(wanted);
    QVERIFY(at > 0);
    QTextCursor cursor = panel->textCursor();
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + wanted.size()), QTextCursor::KeepAnchor);
    panel->setTextCursor(cursor);
    panel->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(panel->hasFocus());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(panel, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), wanted);
    // The host's Copy with the panel focused copies the same.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    h.viewer()->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), wanted);

    // The context menu's Copy, over a selection across two lines.
    const QString block = QStringLiteral("an indented block\n    kept");
    const qsizetype blockAt = whole.indexOf(block);
    QVERIFY(blockAt > 0);
    cursor.setPosition(int(blockAt));
    cursor.setPosition(int(blockAt + block.size()), QTextCursor::KeepAnchor);
    panel->setTextCursor(cursor);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    std::unique_ptr<QMenu> menu(panel->createStandardContextMenu());
    QAction* copy = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text().remove(QLatin1Char('&')).startsWith(QLatin1String("Copy")))
            copy = a;
    }
    QVERIFY(copy && copy->isEnabled());
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), block);
    // Read-only: typing changes nothing.
    QTest::keyClicks(panel, "xyz");
    QCOMPARE(panel->toPlainText(), whole);

    // Space on the chip closes the panel again.
    chip->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(chip->hasFocus());
    QTest::keyClick(chip, Qt::Key_Space);
    QVERIFY(!card->messageOpen());
    QVERIFY(panel->isHidden());
}

void TestCommitMessage::messagePastTheBound()
{
    GitRepo repo;
    QVERIFY(repo.isValid());
    QVERIFY(repo.write("a.txt", "a\n"));
    QVERIFY(repo.commitAll("base"));
    QVERIFY(repo.write("a.txt", "a\nb\n"));
    QByteArray body;
    for (int i = 0; body.size() <= kMaxCommitMessage + 4096; ++i)
        body += "Line " + QByteArray::number(i) + " of a message longer than any the card shows whole.\n";
    const QString messageFile = repo.writeScratch(QStringLiteral("message.txt"), "A huge message\n\n" + body);
    bool ok = false;
    repo.git({"add", "-A"}, &ok);
    QVERIFY(ok);
    repo.git({"commit", "-q", "-F", messageFile}, &ok);
    QVERIFY(ok);
    const QString patch =
        repo.writeScratch(QStringLiteral("huge.patch"), repo.git({"format-patch", "--stdout", "-1", "HEAD"}, &ok));
    QVERIFY(ok);
    ViewerHarness h(patch);
    auto* card = loadedCard(h);
    QVERIFY(card);
    card->setMessageOpen(true);
    QVERIFY(waitUntil([&] { return !card->shownMessageText().isEmpty(); }));
    const QString shown = card->shownMessageText();
    const QString whole = expectedMessage(repo, repo.git({"rev-parse", "HEAD"}).trimmed());
    // The start of the message in whole lines, then the ellipsis alone.
    QVERIFY(shown.endsWith(QLatin1Char('\n') + kEllipsis));
    const QString kept = shown.chopped(2);
    QVERIFY(kept.size() < whole.size());
    QVERIFY(kept.size() > kMaxCommitMessage - 200);
    QVERIFY(whole.startsWith(kept + QLatin1Char('\n')));
}

void TestCommitMessage::patchChangedOnDisk()
{
    const QString copy = m_repo.scratch(QStringLiteral("changing.mbox"));
    QFile::remove(copy);
    QVERIFY(QFile::copy(series(QStringLiteral("format-patch")), copy));
    ViewerHarness h(copy);
    auto* card = loadedCard(h);
    QVERIFY(card);
    // Written after the scan: the message is not read from the other bytes.
    QFile file(copy);
    QVERIFY(file.open(QIODevice::Append));
    QVERIFY(file.write("\n") == 1);
    file.close();
    card->setMessageOpen(true);
    QVERIFY(waitUntil([&] { return !card->shownMessageText().isEmpty(); }));
    QCOMPARE(card->shownMessageText(), QString::fromLatin1(kFileChangedMessage));
}

void TestCommitMessage::tabReachesTheChip_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("scale");
    QTest::newRow("wide, scale 1") << 1400 << 1.0;
    QTest::newRow("compact, scale 2") << 700 << 2.0;
}

// From the diff, Tab (and Shift+Tab the other way) reaches the chip, in
// both layouts.
void TestCommitMessage::tabReachesTheChip()
{
    QFETCH(int, width);
    QFETCH(double, scale);
    ViewerHarness h(series(QStringLiteral("format-patch")), QSize(width, 800), 0, scale);
    auto* card = loadedCard(h);
    QVERIFY(card);
    QPushButton* chip = chipOf(*card);
    QVERIFY(chip);
    h.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window()));
    for (const bool forward : {true, false}) {
        h.viewer()->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(QApplication::focusWidget() && h.viewer()->isAncestorOf(QApplication::focusWidget()));
        QStringList path;
        for (int i = 0; i < 12 && QApplication::focusWidget() != chip; ++i) {
            QWidget* from = QApplication::focusWidget();
            path << QString::fromLatin1(from->metaObject()->className());
            QTest::keyClick(from, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        }
        QVERIFY2(QApplication::focusWidget() == chip, qPrintable(path.join(QLatin1String(" > "))));
    }
    QTest::keyClick(chip, Qt::Key_Space);
    QVERIFY(card->messageOpen());
}

void TestCommitMessage::narrowestCompactWindow_data()
{
    addScaleRows();
}

// With the panel open on a long message, the window keeps the narrowest
// compact width and 700 px; the chip stays whole inside the card, and the
// details labels still hold their texts.
void TestCommitMessage::narrowestCompactWindow()
{
    QFETCH(double, scale);
    ViewerHarness h(series(QStringLiteral("format-patch")), QSize(1200, 700), 0, scale);
    auto* card = loadedCard(h);
    QVERIFY(card && !card->isHidden());
    QPushButton* chip = chipOf(*card);
    QPlainTextEdit* panel = panelOf(*card);
    QVERIFY(chip && panel);
    card->setMessageOpen(true);
    QVERIFY(showCommit(h, *card, 1));
    const int narrowest = patch::ui::compactNarrowest(scale);
    for (const int width : {narrowest, 700}) {
        h.window()->resize(width, 700);
        QTRY_VERIFY(h.viewer()->isCompact());
        QCOMPARE(h.window()->width(), width);
        QVERIFY2(h.viewer()->minimumSizeHint().width() <= narrowest,
                 qPrintable(QString::number(h.viewer()->minimumSizeHint().width())));
        QVERIFY(card->mapTo(h.window(), QPoint(card->width(), 0)).x() <= width);
        QTRY_VERIFY(chip->isVisible() && chip->geometry().right() < card->width());
        QVERIFY(chip->width() >= chip->sizeHint().width());
        // The chip's text grows with the scale.
        QVERIFY(chip->height() >= std::lround(14 * scale));
        QTRY_VERIFY(panel->isVisible() && panel->width() <= card->width());
        for (QLabel* label : cardDetailLabels(*card)) {
            const QFontMetricsF m(label->font());
            QTRY_VERIFY2(std::ceil(m.horizontalAdvance(label->text())) <= label->width(), qPrintable(label->text()));
        }
    }
}

QTEST_MAIN(TestCommitMessage)
#include "test_commitmessage.moc"
