// The stand-in host's control bar shows its notices in the viewer's own UI
// font at every zoom, not in the smaller default font of the toolkit.

#include "controlbarfont.h"
#include "theme/theme.h"

#include <QApplication>
#include <QTest>

using namespace patch::ui;

class TestHostFont : public QObject {
    Q_OBJECT

private slots:
    void sameAsTheViewersUiFont_data()
    {
        QTest::addColumn<double>("scale");
        for (const double s : {1.0, 1.25, 1.5, 2.0, 0.5, 3.0, 0.0, -1.0, 17.0})
            QTest::newRow(qPrintable(QString::number(s))) << s;
    }

    void sameAsTheViewersUiFont()
    {
        QFETCH(double, scale);
        const QFont ui = uiFont(UiScale::fromHost(scale));
        const QFont bar = controlBarFont(QApplication::font(), scale);
        QCOMPARE(bar.pixelSize(), ui.pixelSize());
        QCOMPARE(bar.family(), ui.family());
        QCOMPARE(bar.styleHint(), ui.styleHint());
        // Never smaller than the viewer's 12 px at the zoom.
        QVERIFY(bar.pixelSize() >= UiScale::fromHost(scale).px(12));
    }
};

QTEST_MAIN(TestHostFont)
#include "test_hostfont.moc"
