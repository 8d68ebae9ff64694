// The installed program: `cmake --install` into a temporary prefix lays out
// the Linux folders, and the installed host previews a patch with the
// installed plugin, found from its own folder.

#include "support/fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace patch::test;

// Installs the build once into a temporary prefix, then starts the installed programs from there
// and checks their output. initTestCase performs the install and makes a patch from a small
// repository; the tests after it only read that prefix and that patch file. The programs run
// without the plugin path variable, so the plugin the host reports has to be found by other means.
class TestInstall : public QObject {
    Q_OBJECT
    QTemporaryDir m_prefix;
    GitRepo m_repo;
    QString m_patch;

    // QDir::filePath returns an absolute argument unchanged, so the install folder macros must be
    // relative or the lookup would leave the prefix.
    QString installed(const QString& relative) const { return QDir(m_prefix.path()).filePath(relative); }

    // An installed program, with nothing pointing it at the build tree.
    ProcessResult runInstalled(const QString& program, const QStringList& arguments) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A value inherited from the calling shell or test runner could supply a plugin from
        // elsewhere and hide a broken install layout.
        env.remove(QStringLiteral("VANTOR_PLUGIN_PATH"));
        // Lets the host start on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return runProcess(installed(QStringLiteral(QUILLMERE_INSTALL_BINDIR "/") + program), arguments,
                          m_prefix.path(), env);
    }

private slots:
    // QTest runs this before the first test, and a failed check here keeps the tests from running
    // against a half-made prefix.
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        const ProcessResult install = runProcess(QStringLiteral(QUILLMERE_CMAKE),
                                                 {"--install", QUILLMERE_BUILD_DIR, "--prefix", m_prefix.path()},
                                                 QString(), QProcessEnvironment::systemEnvironment(), QByteArray(),
                                                 300000);
        QVERIFY2(install.exitCode == 0, install.err.constData());

        QVERIFY(m_repo.isValid());
        QVERIFY(m_repo.write("src/a.c", "int a;\nint b;\n"));
        QVERIFY(m_repo.commitAll("base"));
        // One line is replaced, which is where the later expectations of one file, one added and
        // one removed line come from.
        QVERIFY(m_repo.write("src/a.c", "int a;\nint c;\n"));
        QVERIFY(m_repo.commitAll("Change b to c"));
        m_patch = m_repo.scratch("change.patch");
        // The -1 limits the output to the second commit. The base commit would bring in the
        // creation of the file and change those counts.
        QVERIFY(writeFile(m_patch, m_repo.git({"format-patch", "--stdout", "-1", "HEAD"})));
    }

    void layout_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        QTest::newRow("host") << QStringLiteral(QUILLMERE_INSTALL_BINDIR "/vantor-preview") << true;
        QTest::newRow("scan tool") << QStringLiteral(QUILLMERE_INSTALL_BINDIR "/quillmere-scan") << true;
        // Expected without the execute bit, so permissions set by the install rules matter here as
        // well as the location.
        QTest::newRow("plugin") << QStringLiteral(QUILLMERE_INSTALL_PLUGINDIR "/libQuillmere.so") << false;
        QTest::newRow("desktop entry") << QStringLiteral(QUILLMERE_INSTALL_DATADIR "/applications/vantor-preview.desktop")
                                       << false;
    }
    void layout()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo info(installed(path));
        QVERIFY2(info.isFile(), qPrintable(info.filePath()));
        QCOMPARE(info.isExecutable(), executable);
        // Nothing else lands beside the programs: the plugin is not in bin/.
        if (executable) {
            // The filter returns every name containing ".so", so an empty list shows that no
            // shared library was put in this folder.
            const QStringList bin = QDir(info.path()).entryList(QDir::Files);
            QCOMPARE(bin.filter(QStringLiteral(".so")), QStringList());
        }
    }

    void installedHostFindsInstalledPlugin()
    {
        const ProcessResult r = runInstalled(QStringLiteral("vantor-preview"), {"--plugins"});
        QCOMPARE(r.exitCode, 0);
        const QJsonArray all = QJsonDocument::fromJson(r.out).array();
        // Exactly one entry: a second plugin picked up from another folder fails here, before its
        // path is looked at.
        QCOMPARE(all.size(), 1);
        const QString file = all.first().toObject().value(QStringLiteral("file")).toString();
        // The host may reach the file through ".." or a symbolic link. Canonical paths make such
        // spellings equal.
        QCOMPARE(QFileInfo(file).canonicalFilePath(),
                 QFileInfo(installed(QStringLiteral(QUILLMERE_INSTALL_PLUGINDIR "/libQuillmere.so"))).canonicalFilePath());
    }

    void installedHostPreviewsPatch()
    {
        const ProcessResult r = runInstalled(QStringLiteral("vantor-preview"), {"--log", "--info", m_patch});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QString out = QString::fromUtf8(r.out);
        // The load state must be the first line, so anything printed ahead of it on standard
        // output fails the test.
        QVERIFY2(out.startsWith(QStringLiteral("LoadState Loaded\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("  Files changed: 1\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("  Diff stats: +1 / -1\n")), qPrintable(out));
    }

    void installedScanToolRuns()
    {
        const ProcessResult r = runInstalled(QStringLiteral("quillmere-scan"), {m_patch});
        QCOMPARE(r.exitCode, 0);
        // The status letter, two counts and the path are separated by tabs. The prefix ends in a
        // tab, so whatever follows the path is left unchecked.
        QVERIFY2(r.out.startsWith("M\t1\t1\tsrc/a.c\t"), r.out.constData());
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
