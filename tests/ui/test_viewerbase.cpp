// The host contract as the viewer implements it: context defaults, the
// preferred size, scale and theme rules, the load-time debug line and the
// information list type.

#include "contract/viewerbase.h"
#include "viewer/quillmere.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSequentialIterable>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <limits>

namespace {

// Drives the viewer as a host would: a context passed by handle, calls to load, scale and theme,
// and the sigCommand signal coming back. Most cases build a viewer, set it up and read the result
// at once, with no event loop in between, so the effects they check must happen inside the call.
// The message list is shared state, filled only while the capturing handler is installed.
QStringList g_messages;
// A Qt message handler is a plain function pointer with no user data, which is why the text goes
// to a global.
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    g_messages << msg;
}

// The handle points at the context beside it, so a copied HostContext would still refer to the
// first one's context. The slot is invoked by name and the result is ignored: if the name or the
// void* argument stopped matching, the viewer would simply get no context.
struct HostContext {
    ViewerContext context;
    ViewerContextHandle handle{&context};
    void attach(ViewerBase* v) { QMetaObject::invokeMethod(v, "setContextHandle", Q_ARG(void*, &handle)); }
};

}  // namespace

class TestViewerBase : public QObject {
    Q_OBJECT
private slots:
    void contentSize_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QVariant>("target");
        QTest::addColumn<QVariant>("max");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("defaults") << 1.0 << QVariant() << QVariant() << QSize(960, 680);
        QTest::newRow("scale 1.5") << 1.5 << QVariant() << QVariant() << QSize(1440, 1020);
        QTest::newRow("scale 1.25 rounds half away") << 1.25 << QVariant() << QVariant() << QSize(1200, 850);
        QTest::newRow("empty target ignored") << 1.0 << QVariant(QSize(0, 0)) << QVariant() << QSize(960, 680);
        QTest::newRow("invalid target ignored") << 1.0 << QVariant(QSize()) << QVariant() << QSize(960, 680);
        QTest::newRow("target wins over max") << 1.0 << QVariant(QSize(2000, 1500)) << QVariant(QSize(800, 900))
                                              << QSize(2000, 1500);
        // Each side is bounded separately: the width drops from 960 to 800, while 680 is already
        // under 900 and stays.
        QTest::newRow("bounded by max") << 1.0 << QVariant() << QVariant(QSize(800, 900)) << QSize(800, 680);
        QTest::newRow("small scale") << 0.25 << QVariant() << QVariant() << QSize(240, 170);
        QTest::newRow("non-size property ignored") << 1.0 << QVariant(QStringLiteral("big")) << QVariant(42)
                                                   << QSize(960, 680);
    }
    void contentSize()
    {
        QFETCH(double, scale);
        QFETCH(QVariant, target);
        QFETCH(QVariant, max);
        QFETCH(QSize, expected);
        Quillmere viewer;
        HostContext host;
        host.context.scale = scale;
        // An empty QVariant means the property is left out altogether. QVariant(QSize()) is itself
        // valid, so the rows with unusable sizes do put the property in and test that it is
        // ignored.
        if (target.isValid())
            host.context.properties.insert("size_target_viewer", target);
        if (max.isValid())
            host.context.properties.insert("size_max_viewer", max);
        host.attach(&viewer);
        QCOMPARE(viewer.contentSize(), expected);
    }

    void noContext()
    {
        Quillmere viewer;
        QCOMPARE(viewer.contentSize(), QSize(960, 680));
        QSignalSpy spy(&viewer, &ViewerBase::sigCommand);
        QHBoxLayout controls;
        viewer.load(qobject_cast<QBoxLayout*>(viewer.layout()), &controls);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), int(LoadState));
        QCOMPARE(spy.at(0).at(1).toInt(), int(LoadFailed));
        viewer.requestInfo();  // no scan result: nothing is sent
        QCOMPARE(spy.count(), 1);
    }

    void rootLayout()
    {
        Quillmere viewer;
        // No load has run here, so the layout must exist from construction.
        auto* layout = qobject_cast<QVBoxLayout*>(viewer.layout());
        QVERIFY(layout);
        QCOMPARE(layout->spacing(), 0);
        QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    }

    void scaleAndTheme()
    {
        Quillmere viewer;
        viewer.setScale(2.0);
        QCOMPARE(viewer.scaleFactor(), 2.0);
        viewer.setScale(0);
        QCOMPARE(viewer.scaleFactor(), 1.0);
        viewer.setScale(-2);
        QCOMPARE(viewer.scaleFactor(), 1.0);
        for (const double unusable : {std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(), 1e300}) {
            // Starting from 2.0 tells a fall back to 1.0 apart from an unusable value that was
            // merely ignored. 1e300 is finite, so a check for NaN and infinity alone would let it
            // through.
            viewer.setScale(2.0);
            viewer.setScale(unusable);
            QCOMPARE(viewer.scaleFactor(), 1.0);
        }
        viewer.setTheme(1);
        QVERIFY(viewer.isDark());
        // Coming from dark, this shows that 2 switches dark off and does not just leave the theme
        // alone.
        viewer.setTheme(2);
        QVERIFY(!viewer.isDark());
        viewer.setTheme(0);
        QVERIFY(!viewer.isDark());
    }

    void elapsedLineOnlyForLoaded()
    {
        Quillmere viewer;
        // Sets the start time without a real load, so the signals below can be emitted by hand.
        QMetaObject::invokeMethod(&viewer, "stampLoadStart");
        g_messages.clear();
        const QtMessageHandler old = qInstallMessageHandler(captureMessages);
        emit viewer.sigCommand(LoadState, int(LoadFailed));
        emit viewer.sigCommand(Message, QStringLiteral("Copied hunk"));
        emit viewer.sigCommand(LoadState);
        // Kept for later because QCOMPARE returns from the function when it fails, which would
        // leave the capturing handler installed for the tests that follow.
        const int before = g_messages.size();
        emit viewer.sigCommand(LoadState, int(Loaded));
        qInstallMessageHandler(old);
        QCOMPARE(before, 0);
        QCOMPARE(g_messages.size(), 1);
        QVERIFY2(g_messages.first().startsWith("[wnd] [timer] elapsed:"), qPrintable(g_messages.first()));
        QVERIFY(g_messages.first().endsWith("ms"));
    }

    void textButtonInControls()
    {
        HostContext host;
        // On the heap, so that it can be deleted below while the host's bar and its layout live
        // on.
        auto* viewer = new Quillmere;
        host.attach(viewer);
        QWidget bar;
        auto* controls = new QHBoxLayout(&bar);
        QSignalSpy spy(viewer, &ViewerBase::sigCommand);
        viewer->load(qobject_cast<QBoxLayout*>(viewer->layout()), controls);
        QCOMPARE(controls->count(), 2);  // a stretch, then the button
        QVERIFY(controls->itemAt(0)->spacerItem());
        auto* text = qobject_cast<QPushButton*>(controls->itemAt(1)->widget());
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("Text"));
        QCOMPARE(text->focusPolicy(), Qt::NoFocus);
        QVERIFY(text->isFlat());
        QVERIFY(text->toolTip().startsWith(QStringLiteral("View as text")));
        // Drops whatever load sent, so that the click's signal is the first one in the spy.
        spy.clear();
        text->click();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), int(SwitchViewer));
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Text"));
        QPointer<QPushButton> guard(text);
        delete viewer;
        QVERIFY(guard.isNull());
        // A layout drops the item of a destroyed widget by itself, but a stretch is no widget and
        // has to be taken out explicitly; 0 shows that both are gone.
        QCOMPARE(controls->count(), 0);  // the stretch went with it
    }

    void infoListTypeRegistered()
    {
        registerViewerInfoList();
        ViewerInfoList list{{QStringLiteral("Files changed"), QStringLiteral("3")},
                            {QStringLiteral("Diff stats"), QStringLiteral("+1 / -2")}};
        const QVariant v = QVariant::fromValue(list);
        // The lookup by name works only with the exact normalized spelling, with no space after
        // the comma, and once the type is registered.
        QCOMPARE(QMetaType::fromName("QList<std::pair<QString,QString>>"), QMetaType::fromType<ViewerInfoList>());
        QVERIFY(v.canConvert<QSequentialIterable>());
        const QSequentialIterable it = v.value<QSequentialIterable>();
        QCOMPARE(it.size(), 2);
        const QVariant second = it.at(1);
        // The extra parentheses keep the preprocessor from splitting the macro argument at the
        // comma between the template arguments.
        QVERIFY((second.canConvert<std::pair<QString, QString>>()));
        QCOMPARE((second.value<std::pair<QString, QString>>().first), QStringLiteral("Diff stats"));
        // The same element must also convert to a pair of QVariants, for a reader that does not
        // name the QString pair type.
        QVERIFY(second.canConvert<QVariantPair>());
        QCOMPARE(second.value<QVariantPair>().second.toString(), QStringLiteral("+1 / -2"));
    }
};

QTEST_MAIN(TestViewerBase)
#include "test_viewerbase.moc"
