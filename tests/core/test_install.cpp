// The installed program: `cmake --install` into a temporary prefix lays out
// the Linux folders, and the installed host previews a patch with the
// installed plugin, found from its own folder. The installed tree needs
// nothing from the build tree, nor from the folder where the syntax library
// was built: it runs with both hidden.

#include "support/fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace patch::test;

class TestInstall : public QObject {
    Q_OBJECT
    QTemporaryDir m_prefix;
    GitRepo m_repo;
    QString m_patch;

    // QDir::filePath returns an absolute argument unchanged, so the install folder macros must be
    // relative or the lookup would leave the prefix.
    QString installed(const QString& relative) const { return QDir(m_prefix.path()).filePath(relative); }

    // The installed programs and plugin: what the loader reads.
    QStringList installedBinaries() const
    {
        return {installed(QStringLiteral(QUILLMERE_INSTALL_BINDIR "/vantor-preview")),
                installed(QStringLiteral(QUILLMERE_INSTALL_BINDIR "/quillmere-scan")),
                installed(QStringLiteral(QUILLMERE_INSTALL_PLUGINDIR "/libQuillmere.so"))};
    }

    // The folders the installed tree must not need.
    static QStringList buildFolders()
    {
        return {QFileInfo(QStringLiteral(QUILLMERE_BUILD_DIR)).canonicalFilePath(),
                QFileInfo(QStringLiteral(QUILLMERE_DEPS_DIR)).absoluteFilePath()};
    }

    // An installed program, with nothing pointing it at the build tree; with
    // `hidden`, the build folders are covered by empty ones in a mount
    // namespace of its own, so nothing in them can be read.
    ProcessResult runInstalled(const QString& program, const QStringList& arguments, bool hidden = false) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VANTOR_PLUGIN_PATH"));
        env.remove(QStringLiteral("LD_LIBRARY_PATH"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString path = installed(QStringLiteral(QUILLMERE_INSTALL_BINDIR "/") + program);
        if (!hidden)
            return runProcess(path, arguments, m_prefix.path(), env);
        QStringList wrapped{QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("while [ \"$1\" != -- ]; do [ ! -d \"$1\" ] || mount -t tmpfs none \"$1\" "
                                           "|| exit 97; shift; done; shift; exec \"$@\""),
                            QStringLiteral("sh")};
        wrapped << buildFolders() << QStringLiteral("--") << path << arguments;
        return runProcess(QStringLiteral("unshare"), wrapped, m_prefix.path(), env);
    }

    // Whether this machine lets a test cover folders in a mount namespace.
    static bool privateMountsWork()
    {
        return runProcess(QStringLiteral("unshare"), {"-rm", "true"}).exitCode == 0;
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

    void installedBinariesNeedNothingFromTheBuild()
    {
        for (const QString& binary : installedBinaries()) {
            // No search path into the build: CMake drops its own on install.
            const ProcessResult dynamic = runProcess(QStringLiteral("readelf"), {"-d", binary});
            QVERIFY2(dynamic.exitCode == 0, qPrintable(binary));
            QVERIFY2(dynamic.out.contains("(NEEDED)"), dynamic.out.constData());
            for (const QByteArray& line : dynamic.out.split('\n')) {
                if (line.contains("(RPATH)") || line.contains("(RUNPATH)")) {
                    for (const QString& folder : buildFolders())
                        QVERIFY2(!line.contains(folder.toUtf8()), line.constData());
                }
            }
            // Every library it needs is found, and none in the build: the
            // syntax library is linked in, not loaded.
            const ProcessResult needed = runProcess(QStringLiteral("ldd"), {binary});
            QVERIFY2(needed.exitCode == 0, needed.err.constData());
            QVERIFY2(!needed.out.contains("not found"), needed.out.constData());
            QVERIFY2(!needed.out.contains("libKF5SyntaxHighlighting"), needed.out.constData());
            for (const QString& folder : buildFolders())
                QVERIFY2(!needed.out.contains(folder.toUtf8()), needed.out.constData());
        }
    }

    void installedTreeRunsWithTheBuildHidden()
    {
        if (!privateMountsWork())
            QSKIP("no mount namespace of its own here (unshare -rm fails); the library check above still ran");
        // The cover is real: the build's own programs are gone behind it.
        const ProcessResult covered = runProcess(
            QStringLiteral("unshare"),
            {"-rm", "sh", "-c", "mount -t tmpfs none \"$1\" && ls -A \"$1\"", "sh", buildFolders().first()});
        QCOMPARE(covered.exitCode, 0);
        QCOMPARE(covered.out, QByteArray());

        const ProcessResult preview = runInstalled(QStringLiteral("vantor-preview"), {"--log", "--info", m_patch}, true);
        QVERIFY2(preview.exitCode == 0, preview.err.constData());
        QVERIFY2(preview.out.startsWith("LoadState Loaded\n"), preview.out.constData());
        QVERIFY2(preview.out.contains("  Diff stats: +1 / -1\n"), preview.out.constData());

        const ProcessResult scan = runInstalled(QStringLiteral("quillmere-scan"), {m_patch}, true);
        QVERIFY2(scan.exitCode == 0, scan.err.constData());
        QVERIFY2(scan.out.startsWith("M\t1\t1\tsrc/a.c\t"), scan.out.constData());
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
