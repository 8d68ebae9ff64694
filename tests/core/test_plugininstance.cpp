// The plugin's instance entry point called the way a host may call it:
// straight after dlopen, from several threads at once.

#include <QObject>
#include <QTest>

#include <dlfcn.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using InstanceFunction = QObject* (*)();

constexpr int kThreads = 4;
constexpr int kRounds = 2000;  // a lock-free check-and-create splits most of them

}  // namespace

class TestPluginInstance : public QObject {
    Q_OBJECT
    void* m_library = nullptr;
    InstanceFunction m_instance = nullptr;

private slots:
    void initTestCase()
    {
        m_library = dlopen(QUILLMERE_BIN_DIR "/libQuillmere.so", RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(m_library, dlerror());
        m_instance = reinterpret_cast<InstanceFunction>(dlsym(m_library, "qt_plugin_instance"));
        QVERIFY(m_instance);
    }

    void concurrentCallsMakeOneObject()
    {
        // Each round starts with no object: the threads wait at a line and
        // call together, and must all get the same, new object.
        int splitRounds = 0;
        for (int round = 0; round < kRounds; ++round) {
            std::atomic<int> waiting{kThreads};
            std::vector<QObject*> got(kThreads, nullptr);
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t) {
                threads.emplace_back([&, t] {
                    waiting.fetch_sub(1);
                    while (waiting.load() > 0)
                        std::this_thread::yield();
                    got[t] = m_instance();
                });
            }
            for (std::thread& t : threads)
                t.join();
            QVERIFY(got[0]);
            bool same = true;
            for (QObject* o : got)
                same = same && o == got[0];
            splitRounds += !same;
            // Whichever objects were made, the entry point keeps one; the
            // others (only if the creation raced) are lost to this test.
            QObject* kept = m_instance();
            QVERIFY(kept);
            QCOMPARE(QByteArray(kept->metaObject()->className()), QByteArray("PatchPlugin"));
            delete kept;
        }
        QCOMPARE(splitRounds, 0);
    }

    void deletedObjectIsMadeAnew()
    {
        QObject* first = m_instance();
        QVERIFY(first);
        QCOMPARE(m_instance(), first);
        delete first;
        QObject* second = m_instance();
        QVERIFY(second);
        QVERIFY(second->qt_metacast("ViewerPluginInterface"));
        QCOMPARE(m_instance(), second);
        delete second;
    }
};

QTEST_GUILESS_MAIN(TestPluginInstance)
#include "test_plugininstance.moc"
