// The built plugin library, as the host sees it: metadata, the one plugin
// object, interface casts and the viewer factory.

#include "hostprocess.h"

#include "contract/viewerbase.h"
#include "contract/viewerplugininterface.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPluginLoader>
#include <QTest>

// The tests run in declaration order in one process, and destroying a QPluginLoader does not
// unload its library. What one test loads, root object included, is therefore still there for the
// next test's loader.
class TestPlugin : public QObject {
    Q_OBJECT
    QString library() const { return binPath(QStringLiteral("libQuillmere.so")); }

private slots:
    // Keep this test ahead of those that call instance(): loaders of the same path share the
    // library's state, so an earlier load could make the isLoaded() check fail.
    void metadataReadBack()
    {
        QPluginLoader loader(library());
        const QJsonObject data = loader.metaData();
        QCOMPARE(data.value("IID").toString(), QStringLiteral("vantor.plugin.interface.preview/3"));
        QCOMPARE(data.value("className").toString(), QStringLiteral("PatchPlugin"));
        QVERIFY(!loader.isLoaded());  // reading metadata loads nothing

        const QJsonObject expected{
            {"appMinVersion", "4.5.10"},
            {"author", "quillmere-devs"},
            {"backend", "dll"},
            {"capabilities", QJsonArray{"preview"}},
            {"description", "Structured diff viewer for .patch/.diff files with file tree and inline word-level changes."},
            {"extensions", QJsonArray{"patch", "diff", "rej"}},
            {"homepage", "https://quillmere.invalid/"},
            {"id", "org.quillmere.preview.patch"},
            {"invocations", QJsonObject{{"preview", QJsonObject{{"entry", "Quillmere.dll"}}}}},
            {"name", "Quillmere"},
            {"release_date", "2026-11-29"},
            {"schema_version", 1},
            {"version", "1.0.0"},
        };
        // The plugin's own JSON is nested under this key, beside the IID and className that moc
        // adds. Comparing whole objects makes an extra key fail as well as a missing or changed
        // one; key order does not matter.
        const QJsonObject meta = data.value("MetaData").toObject();
        QCOMPARE(meta, expected);
        // Qt reports a JSON number as a double even when it is whole, so 1 passes here and the
        // string "1" would not.
        QVERIFY(meta.value("schema_version").isDouble());
        QCOMPARE(meta.value("extensions").toArray(), (QJsonArray{"patch", "diff", "rej"}));
    }

    void oneInstanceRecreatedAfterDelete()
    {
        QPluginLoader loader(library());
        QObject* first = loader.instance();
        QVERIFY2(first, qPrintable(loader.errorString()));
        QCOMPARE(loader.instance(), first);
        QCOMPARE(first->metaObject()->className(), "PatchPlugin");
        // Deleting the root object clears the guarded pointer behind instance(), so the next call
        // builds a new one. From here on first dangles.
        delete first;
        QObject* second = loader.instance();
        QVERIFY(second);
        // Checked by class, not by comparing with first, because the allocator may hand out the
        // same address again.
        QCOMPARE(second->metaObject()->className(), "PatchPlugin");
        QVERIFY(qobject_cast<ViewerPluginInterface*>(second));
    }

    void castsByName()
    {
        QPluginLoader loader(library());
        QObject* plugin = loader.instance();
        QVERIFY(plugin);
        auto* iface = qobject_cast<ViewerPluginInterface*>(plugin);
        QVERIFY(iface);
        // The interface can sit at an offset inside the plugin object, so the expected address is
        // that of iface, not of plugin.
        QCOMPARE(plugin->qt_metacast("ViewerPluginInterface"), static_cast<void*>(iface));
        QCOMPARE(plugin->qt_metacast("vantor.plugin.interface.preview/3"), static_cast<void*>(iface));
        QCOMPARE(plugin->qt_metacast("PatchPlugin"), static_cast<void*>(plugin));
        QVERIFY(plugin->qt_metacast("SomethingElse") == nullptr);
        // This name is answered by the end of the base class chain, once the plugin's own names
        // have not matched.
        QCOMPARE(plugin->qt_metacast("QObject"), static_cast<void*>(plugin));
    }

    void factoryMakesTopLevelViewer()
    {
        QPluginLoader loader(library());
        auto* iface = qobject_cast<ViewerPluginInterface*>(loader.instance());
        QVERIFY(iface);
        ViewerBase* viewer = iface->createViewer(nullptr);
        QVERIFY(viewer);
        // Holds because createViewer was given no parent.
        QVERIFY(viewer->isWindow());
        QCOMPARE(viewer->name(), QStringLiteral("Quillmere"));
        QCOMPARE(viewer->contentSize(), QSize(960, 680));
        QCOMPARE(viewer->metaObject()->className(), "Quillmere");
        // The signal and its clone without the data argument.
        const QMetaObject* base = viewer->metaObject()->superClass();
        QCOMPARE(base->className(), "ViewerBase");
        QVERIFY(base->indexOfSignal("sigCommand(int,QVariant)") >= 0);
        QVERIFY(base->indexOfSignal("sigCommand(int)") >= 0);
        const QMetaMethod full = base->method(base->indexOfSignal("sigCommand(int,QVariant)"));
        // Parameter names are part of the meta-object, so renaming one in the signal's declaration
        // fails here though the signature stays the same.
        QCOMPARE(full.parameterNames(), (QList<QByteArray>{"view_command_type", "data"}));
        delete viewer;
    }
};

QTEST_MAIN(TestPlugin)
#include "test_plugin.moc"
