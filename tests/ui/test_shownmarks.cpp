// Text from the patch on screen: a character that hides text or turns its
// direction shows as a mark in the tree, its tool-tips, the file header, the
// compact file list, the commit card and the information list, and a subject
// no real commit has is cut.

#include "cardlabels.h"
#include "fixtures.h"
#include "viewerharness.h"

#include "contract/viewcommand.h"
#include "document/pathtree.h"
#include "filetree/filetree.h"
#include "filetree/filetreemodel.h"
#include "scan/displaytext.h"
#include "ui/showntooltip.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTreeView>

using patch::test::GitRepo;

namespace {

// Every string the viewer shows: labels, button texts, tool-tips, the rows
// and tool-tips of the tree and of the compact file list, InfoList values.
QStringList shownStrings(ViewerHarness& h)
{
    QStringList out;
    for (QWidget* w : h.viewer()->findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(w))
            out << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            out << button->text();
        out << shownToolTip(w->toolTip());
    }
    const auto models = [&](QAbstractItemModel* model) {
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < model->rowCount(parent); ++r) {
                const QModelIndex i = model->index(r, 0, parent);
                out << i.data(Qt::DisplayRole).toString() << shownToolTip(i.data(Qt::ToolTipRole).toString());
                walk(i);
            }
        };
        walk(QModelIndex());
    };
    for (QTreeView* tree : h.viewer()->findChildren<QTreeView*>())
        models(tree->model());
    for (QComboBox* combo : h.viewer()->findChildren<QComboBox*>())
        models(combo->model());
    h.clearCommands();
    h.viewer()->requestInfo();
    for (const SentCommand& c : h.commands)
        if (c.type == InfoList)
            for (const auto& [label, value] : c.data.value<ViewerInfoList>())
                out << value;
    return out;
}

// a.txt committed, then changed in the work tree.
bool changeOfOneFile(const GitRepo& repo)
{
    return repo.isValid() && repo.write(QStringLiteral("a.txt"), "one\n") && repo.commitAll("base")
        && repo.write(QStringLiteral("a.txt"), "two\n");
}

QString joined(const QStringList& list) { return list.join(QLatin1Char('\n')); }

// A mail whose header `name` ("Subject", "Date") is replaced by `value` as
// written.
QString mailWithHeader(GitRepo& repo, const QByteArray& name, const QByteArray& value)
{
    bool ok = false;
    QByteArray mail = repo.git({"format-patch", "--stdout", "-1", "HEAD"}, &ok);
    const qsizetype at = mail.indexOf("\n" + name + ": ");
    const qsizetype end = mail.indexOf("\n", at + 1);
    if (!ok || at < 0 || end < 0)
        return QString();
    // Folded continuation lines of the old value go too.
    qsizetype stop = end;
    while (stop + 1 < mail.size() && (mail[stop + 1] == ' ' || mail[stop + 1] == '\t'))
        stop = mail.indexOf("\n", stop + 1);
    mail.replace(at + 1, stop - at - 1, name + ": " + value);
    const QString path = repo.scratch("mail.patch");
    return patch::test::writeFile(path, mail) ? path : QString();
}

QString mailWithSubject(GitRepo& repo, const QByteArray& subject) { return mailWithHeader(repo, "Subject", subject); }

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar(0x2028))
        || text.contains(QChar(0x2029));
}

}  // namespace

class TestShownMarks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTemporarySettings(QByteArray()); }
    void hiddenCharactersShowAsMarks_data();
    void hiddenCharactersShowAsMarks();
    void lineSeparatorsStayOneLine();
    void longSubjectIsCut();
    void longPathIsCut();
};

void TestShownMarks::hiddenCharactersShowAsMarks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("subject");
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("places");  // texts that show the mark at least

    // The name in the tree, its tool-tip, the header and its tool-tip and the
    // combo; the subject on the card, its tool-tip and the information list.
    // A subject's line and paragraph separators are blanks, as its line
    // feeds are: only the name shows them as marks.
    QTest::newRow("override in the name, encoded subject")
        << QStringLiteral("\u202etxt.exe") << QByteArray("[PATCH] =?UTF-8?B?4oCuZXZpbA==?=") << QStringLiteral("\u202e") << 7;
    QTest::newRow("zero-width space") << QStringLiteral("a\u200bb.txt")
                                      << QByteArray("[PATCH] =?UTF-8?Q?x=E2=80=8By?=") << QStringLiteral("\u200b") << 7;
    QTest::newRow("isolate") << QStringLiteral("f\u2067x.c") << QByteArray("=?UTF-8?B?4oGneA==?=")
                             << QStringLiteral("\u2067") << 7;
    QTest::newRow("escape and line feed") << QStringLiteral("e\x1b[2Jx") << QByteArray("=?UTF-8?Q?a=1B=0Ab?=")
                                          << QStringLiteral("\x1b") << 7;
    QTest::newRow("C1 control") << QStringLiteral("c\u009bx") << QByteArray("=?UTF-8?B?wptz?=")
                                << QStringLiteral("\u009b") << 7;
    QTest::newRow("line separator") << QStringLiteral("a\u2028Author: fake") << QByteArray("=?UTF-8?B?eOKAqHk=?=")
                                    << QStringLiteral("\u2028") << 4;
    QTest::newRow("paragraph separator") << QStringLiteral("p\u2029q.txt") << QByteArray("=?UTF-8?B?YeKAqWI=?=")
                                         << QStringLiteral("\u2029") << 4;
    QTest::newRow("tag character") << QStringLiteral("t\U000E0041.txt") << QByteArray("=?UTF-8?B?dPOggYFz?=")
                                   << QStringLiteral("\U000E0041") << 7;
    QTest::newRow("soft hyphen") << QStringLiteral("s\u00adh.txt") << QByteArray("=?UTF-8?B?c8KtaA==?=")
                                 << QStringLiteral("\u00ad") << 7;
}

void TestShownMarks::hiddenCharactersShowAsMarks()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, subject);
    QFETCH(QString, character);
    QFETCH(int, places);

    GitRepo repo;
    QVERIFY(repo.isValid());
    QVERIFY(repo.write(name, "one\n"));
    QVERIFY(repo.commitAll("base"));
    QVERIFY(repo.write(name, "two\n"));
    QVERIFY(repo.commitAll("change"));
    const QString path = mailWithSubject(repo, subject);
    QVERIFY(!path.isEmpty());
    QCOMPARE(patch::test::scanFile(path).files.size(), 1);  // and in pieces alike

    ViewerHarness h(path);
    QVERIFY(h.load());
    QVERIFY(h.waitForRows());
    const QStringList shown = shownStrings(h);
    const QString all = joined(shown);
    const QString mark = QLatin1Char('[') + patch::markName(patch::markedCode(character, 0)) + QLatin1Char(']');
    QVERIFY2(!all.contains(character), qPrintable(patch::escapedText(all)));
    const QString markedName = patch::markedText(name);
    QVERIFY2(shown.filter(markedName).size() >= 4, qPrintable(patch::escapedText(all)));
    QVERIFY2(shown.filter(mark).size() >= places, qPrintable(patch::escapedText(all)));
    QVERIFY(!all.contains(QStringLiteral("exe.txt")));
}

// A line separator in a date or a name never makes a second line: the
// card's date, the tree's row and the file header are one line high, as a
// plain one-line text in their fonts is.
void TestShownMarks::lineSeparatorsStayOneLine()
{
    GitRepo repo;
    QVERIFY(repo.isValid());
    const QString name = QStringLiteral("a\u2028b\u2029c.txt");
    for (const QString& file : {name, QStringLiteral("plain.txt")})
        QVERIFY(repo.write(file, "one\n"));
    QVERIFY(repo.commitAll("base"));
    for (const QString& file : {name, QStringLiteral("plain.txt")})
        QVERIFY(repo.write(file, "two\n"));
    QVERIFY(repo.commitAll("change"));
    const QString path = mailWithHeader(repo, "Date", "Mon, 1 Jan 2024 00:00:00 +0000\xE2\x80\xA8" "Author: fake");
    QVERIFY(!path.isEmpty());
    QCOMPARE(patch::test::scanFile(path).files.size(), 2);  // and in pieces alike

    ViewerHarness h(path);
    QVERIFY(h.load());
    QVERIFY(h.waitForRows());
    const auto oneLineHigh = [](const QLabel* label) {
        QLabel plain;
        plain.setFont(label->font());
        plain.setText(QStringLiteral("x"));
        return label->sizeHint().height() == plain.sizeHint().height();
    };

    auto* card = h.viewer()->findChild<patch::ui::CommitCard*>();
    QVERIFY(card);
    const QList<QLabel*> details = cardDetailLabels(*card);
    QVERIFY(details.size() >= 2);
    QLabel* date = details.at(1);
    QVERIFY2(date->text().contains(QStringLiteral("+0000[U+2028]Author: fake")), qPrintable(date->text()));
    QVERIFY(!hasLineBreak(date->text()));
    QVERIFY(oneLineHigh(date));
    QVERIFY(!hasLineBreak(shownToolTip(date->toolTip())));
    // Only the real author has a label of its own.
    int authors = 0;
    for (const QLabel* label : details)
        authors += label->text().startsWith(QStringLiteral("Author"));
    QCOMPARE(authors, 1);

    const QString markedName = QStringLiteral("a[U+2028]b[U+2029]c.txt");
    int headers = 0;
    for (QLabel* label : h.viewer()->findChildren<QLabel*>()) {
        if (!label->text().contains(markedName))
            continue;
        ++headers;
        QVERIFY(!hasLineBreak(label->text()));
        QVERIFY(oneLineHigh(label));
    }
    QVERIFY(headers >= 1);

    QTreeView* tree = h.viewer()->findChild<QTreeView*>();
    QVERIFY(tree);
    QAbstractItemModel* model = tree->model();
    std::function<QModelIndex(const QModelIndex&, const QString&)> find = [&](const QModelIndex& parent,
                                                                               const QString& text) -> QModelIndex {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            if (i.data(Qt::DisplayRole).toString().contains(text))
                return i;
            if (const QModelIndex below = find(i, text); below.isValid())
                return below;
        }
        return {};
    };
    const QModelIndex row = find(QModelIndex(), markedName);
    const QModelIndex plain = find(QModelIndex(), QStringLiteral("plain.txt"));
    QVERIFY(row.isValid() && plain.isValid());
    QVERIFY(!hasLineBreak(row.data(Qt::DisplayRole).toString()));
    QVERIFY(!hasLineBreak(shownToolTip(row.data(Qt::ToolTipRole).toString())));
    QCOMPARE(tree->sizeHintForIndex(row).height(), tree->sizeHintForIndex(plain).height());
}

void TestShownMarks::longSubjectIsCut()
{
    GitRepo repo;
    QVERIFY(changeOfOneFile(repo));
    QVERIFY(repo.commitAll("change"));
    const QString path = mailWithSubject(repo, QByteArray(100000, 'S'));
    QVERIFY(!path.isEmpty());

    ViewerHarness h(path);
    QVERIFY(h.load());
    QVERIFY(h.waitForRows());
    const QString cut = QString(patch::kMaxLabelChars, QLatin1Char('S')) + QChar(0x2026);
    bool sawCut = false;
    for (const QString& s : shownStrings(h)) {
        QVERIFY2(s.size() <= patch::kMaxLabelChars + 8, qPrintable(s.left(80)));
        sawCut = sawCut || s.endsWith(cut);
    }
    QVERIFY(sawCut);
}

// A path longer than any label is cut wherever it is shown, and deeper than
// the tree shows is kept under its first folders; Copy path and the filter
// still see it whole. The patch is git's, its path replaced by one no file
// system allows.
void TestShownMarks::longPathIsCut()
{
    GitRepo repo;
    QVERIFY(changeOfOneFile(repo));
    bool ok = false;
    QByteArray diff = repo.git({"diff"}, &ok);
    QVERIFY(ok);
    QByteArray longPath;
    for (int i = 0; i < 1500; ++i)
        longPath += "ab/";
    longPath += QByteArray(20000, 'n') + "END.txt";
    diff.replace("a.txt", longPath);
    const QString path = repo.writeScratch("long.patch", diff);

    ViewerHarness h(path);
    QVERIFY(h.load());
    QVERIFY(h.waitForRows());
    bool sawCut = false;
    for (const QString& s : shownStrings(h)) {
        QVERIFY2(s.size() <= patch::kMaxLabelChars + 16, qPrintable(s.left(80)));
        sawCut = sawCut || s.contains(QStringLiteral("ab/ab\u2026")) || s.contains(QStringLiteral("nn\u2026"));
    }
    QVERIFY(sawCut);

    QTreeView* view = h.viewer()->findChild<QTreeView*>();
    QVERIFY(view);
    const QModelIndex folder = view->model()->index(0, 0);
    QCOMPARE(view->model()->rowCount(folder), 1);
    const QString folders = QString::fromLatin1(longPath.left(3 * patch::PathTree::kMaxDepth - 1));
    QCOMPARE(folder.data(patch::ui::FileTreeModel::NameRole).toString(), patch::cutText(folders));

    QGuiApplication::clipboard()->setText("before");
    h.viewer()->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(longPath));

    auto* tree = h.viewer()->findChild<patch::ui::FileTree*>();
    QVERIFY(tree);
    tree->setFilter(QStringLiteral("nnnEND.TXT"));
    QCOMPARE(tree->matchCount(), 1);
}

QTEST_MAIN(TestShownMarks)
#include "test_shownmarks.moc"
