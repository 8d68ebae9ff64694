// The commit card's details row in a narrow window: the order in which its
// values give way, and a card that never holds the window wider than the
// narrowest compact layout.

#include "cardlabels.h"
#include "scalerows.h"
#include "header/commitcard.h"
#include "header/detailfit.h"
#include "theme/theme.h"
#include "viewer/adaptivelayout.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using patch::CommitInfo;
using namespace patch::ui;

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

const CommitDetails kLong{
    QStringLiteral("Maximiliane Wilhelmina von Hohenzollern-Sigmaringen"),
    QStringLiteral("maximiliane.wilhelmina@mail.hohenzollern-sigmaringen.example.org"),
    QStringLiteral("Thu, 31 Dec 2026 23:59:59 +1400 (an unparsed date, kept as written)"),
    QStringLiteral("0123456789abcdef0123456789abcdef01234567"),
};

int widthOf(const CommitDetails& v, const QFontMetricsF& m)
{
    const DetailTexts t = detailTexts(v);
    return labelWidth(t.author, m) + labelWidth(t.date, m) + labelWidth(t.sha, m);
}

// "whole", "cut" (a shorter start of the value and an ellipsis) or "gone"
// (the ellipsis alone).
QString stateOf(const QString& shown, const QString& whole)
{
    if (shown == whole)
        return QStringLiteral("whole");
    if (shown == kEllipsis)
        return QStringLiteral("gone");
    if (shown.endsWith(kEllipsis) && whole.startsWith(shown.chopped(1)))
        return QStringLiteral("cut");
    return QStringLiteral("wrong: ") + shown;
}

}  // namespace

class TestCommitDetails : public QObject {
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void shortAuthors_data();
    void shortAuthors();
    void cardFitsNarrowestCompact_data();
    void cardFitsNarrowestCompact();
};

// Each row takes away one pixel less than the step before it would need:
// the value of that step has started to give way, the later ones are whole.
void TestCommitDetails::order_data()
{
    QTest::addColumn<int>("step");  // how many values are at their ellipsis already
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("sha");
    QTest::newRow("room for all") << -1 << "whole" << "whole" << "whole" << "whole";
    QTest::newRow("the name first") << 0 << "cut" << "whole" << "whole" << "whole";
    QTest::newRow("then the e-mail") << 1 << "gone" << "cut" << "whole" << "whole";
    QTest::newRow("then the date") << 2 << "gone" << "gone" << "cut" << "whole";
    QTest::newRow("then the SHA") << 3 << "gone" << "gone" << "gone" << "cut";
    QTest::newRow("no room") << 4 << "gone" << "gone" << "gone" << "gone";
}

void TestCommitDetails::order()
{
    QFETCH(int, step);
    const QFontMetricsF m(smallUiFont(UiScale{1.0}));
    CommitDetails shortest = kLong;
    QString* values[] = {&shortest.name, &shortest.email, &shortest.date, &shortest.sha};
    for (int i = 0; i < step && i < 4; ++i)
        *values[i] = kEllipsis;
    const qreal room = step < 0 ? widthOf(kLong, m) : step >= 4 ? 0 : widthOf(shortest, m) - 1;

    const DetailTexts t = fitDetails(kLong, room, m);
    if (step < 4)
        QVERIFY2(labelWidth(t.author, m) + labelWidth(t.date, m) + labelWidth(t.sha, m) <= room,
                 qPrintable(t.author + " | " + t.date + " | " + t.sha));
    // The words before the values stay.
    QVERIFY(t.author.startsWith(QStringLiteral("Author  ")));
    QVERIFY(t.date.startsWith(QStringLiteral("Date  ")));
    QVERIFY(t.sha.startsWith(QStringLiteral("SHA  ")));
    // Name and e-mail both gone show as one ellipsis.
    const CommitDetails shown = t.author.mid(8) == kEllipsis ? CommitDetails{kEllipsis, kEllipsis, {}, {}}
                                                             : splitAuthor(t.author.mid(8));
    QTEST(stateOf(shown.name, kLong.name), "name");
    QTEST(stateOf(shown.email, kLong.email), "email");
    QTEST(stateOf(t.date.mid(6), kLong.date), "date");
    QTEST(stateOf(t.sha.mid(5), kLong.sha), "sha");
}

void TestCommitDetails::shortAuthors_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("text");
    QTest::newRow("name and e-mail") << "Ann Lee <ann@example.org>" << "Ann Lee" << "ann@example.org"
                                     << "Author  Ann Lee <ann@example.org>";
    QTest::newRow("name alone") << "Ann Lee" << "Ann Lee" << QString() << "Author  Ann Lee";
    QTest::newRow("e-mail alone") << "<ann@example.org>" << QString() << "ann@example.org"
                                  << "Author  <ann@example.org>";
    QTest::newRow("brackets inside") << "A <b> C" << "A <b> C" << QString() << "Author  A <b> C";
    QTest::newRow("none") << QString() << QString() << QString() << QString();
}

void TestCommitDetails::shortAuthors()
{
    QFETCH(QString, author);
    const CommitDetails d = splitAuthor(author);
    QTEST(d.name, "name");
    QTEST(d.email, "email");
    QTEST(detailTexts(d).author, "text");
    // With room to spare nothing changes.
    const QFontMetricsF m(smallUiFont(UiScale{1.0}));
    QTEST(fitDetails(d, 10000, m).author, "text");
}

void TestCommitDetails::cardFitsNarrowestCompact_data()
{
    addScaleRows();
}

// A card with a long author, e-mail, date and SHA asks for no more width
// than the narrowest compact layout, and at that width it shows texts that
// fit beside the counts, which stay whole.
void TestCommitDetails::cardFitsNarrowestCompact()
{
    QFETCH(double, scale);
    CommitInfo c;
    c.sha = kLong.sha;
    c.subject = QStringLiteral("A subject long enough to be elided in a narrow window, and then some more words");
    c.author = kLong.name + QStringLiteral(" <") + kLong.email + QLatin1Char('>');
    c.date = kLong.date;
    c.added = 123456;
    c.removed = 654321;

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new CommitCard(&window);
    layout->addWidget(card);
    layout->addStretch(1);
    card->setScale(UiScale{scale});
    card->setCommit(&c);
    const int narrowest = compactNarrowest(scale);
    QVERIFY2(card->minimumSizeHint().width() <= narrowest,
             qPrintable(QStringLiteral("%1 > %2").arg(card->minimumSizeHint().width()).arg(narrowest)));

    window.resize(narrowest, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.width(), narrowest);
    const QList<QLabel*> labels = cardDetailLabels(*card);
    QCOMPARE(labels.size(), 4);
    QCOMPARE(labels[3]->text(), QStringLiteral("+123456 \u2212654321"));
    const QFontMetricsF m(labels[0]->font());
    int used = 0;
    for (QLabel* label : labels)
        used += labelWidth(label->text(), m);
    const int spacing = labels[0]->parentWidget()->layout()->spacing();
    QVERIFY2(used + 3 * spacing <= labels[0]->parentWidget()->width(),
             qPrintable(QStringLiteral("%1 + spacing > %2").arg(used).arg(labels[0]->parentWidget()->width())));
    // What is cut away is still in the tool-tips.
    QVERIFY(labels[0]->toolTip().contains(kLong.email));
    QVERIFY(labels[2]->toolTip().contains(kLong.sha));

    // Wide again: everything whole.
    window.resize(narrowest * 8, 200);
    QTRY_COMPARE(labels[0]->text(), QStringLiteral("Author  ") + c.author);
    QCOMPARE(labels[2]->text(), QStringLiteral("SHA  ") + kLong.sha.left(8));
}

QTEST_MAIN(TestCommitDetails)
#include "test_commitdetails.moc"
