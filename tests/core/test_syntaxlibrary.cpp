// KSyntaxHighlighting as this build links it: built for the same Qt 6 as
// the rest, its definitions and themes inside the library, and colouring a
// line. The expectations hold for every version since 5.103.
#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/State>
#include <KSyntaxHighlighting/Theme>

#include <QFile>
#include <QTest>

#include <thread>

namespace KSH = KSyntaxHighlighting;

namespace {

// The default style of every character of one line, from a fresh state.
class StyleRecorder : public KSH::AbstractHighlighter {
public:
    // Holds one entry per UTF-16 unit of the line last given to colour(), so an index from
    // QString::indexOf can be used on it directly.
    QList<KSH::Theme::TextStyle> styles;

    void colour(const QString& line)
    {
        // Sized and filled before highlighting, because applyFormat writes by index and never
        // grows the list. Units that no format reaches stay Normal.
        styles = QList<KSH::Theme::TextStyle>(line.size(), KSH::Theme::Normal);
        highlightLine(QStringView(line), KSH::State());
    }

protected:
    // highlightLine calls this back for the ranges of the line it has worked out. The second bound
    // clips a range that would run past the list.
    void applyFormat(int offset, int length, const KSH::Format& format) override
    {
        for (int i = offset; i < offset + length && i < styles.size(); ++i)
            styles[i] = format.textStyle();
    }
};

// Whether the characters [from, from + length) of the line all have the style.
bool allOf(const QList<KSH::Theme::TextStyle>& styles, int from, int length, KSH::Theme::TextStyle style)
{
    // A negative start is what indexOf gives for text it did not find, so a missing piece fails
    // here instead of reading out of bounds.
    if (from < 0 || from + length > styles.size())
        return false;
    for (int i = from; i < from + length; ++i) {
        if (styles[i] != style)
            return false;
    }
    return true;
}

}  // namespace

class TestSyntaxLibrary : public QObject {
    Q_OBJECT
private slots:
    void linksTheSameQt()
    {
        // A library built for Qt 5 (Debian 12's own package keeps the same
        // name) would bring Qt 5's libraries into this process.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        // Shows that the map does name the Qt libraries, without which the next check would pass
        // on an empty or unrelated text.
        QVERIFY(mapped.contains("libQt6Core"));
        QVERIFY2(!mapped.contains("libQt5"), "a Qt 5 library is mapped");
    }

    void definitionsAndThemesLoad()
    {
        const KSH::Repository repository;
        // A lower bound, not an exact count, so the number of definitions may differ between
        // library versions.
        QVERIFY2(repository.definitions().size() > 100, "the definitions are not inside the library");
        const KSH::Theme light = repository.defaultTheme(KSH::Repository::LightTheme);
        const KSH::Theme dark = repository.defaultTheme(KSH::Repository::DarkTheme);
        QVERIFY(light.isValid());
        QVERIFY(dark.isValid());
        // Validity alone would also hold if both requests gave one and the same theme.
        QVERIFY(light.name() != dark.name());
    }

    void definitionByFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("definition");  // empty: none
        QTest::newRow("C") << QStringLiteral("x.c") << QStringLiteral("C");
        QTest::newRow("Python") << QStringLiteral("x.py") << QStringLiteral("Python");
        QTest::newRow("Markdown") << QStringLiteral("x.md") << QStringLiteral("Markdown");
        QTest::newRow("in a folder") << QStringLiteral("src/lib/x.c") << QStringLiteral("C");
        // The null QString counts as empty, so this row expects an invalid definition and the name
        // is not compared.
        QTest::newRow("unknown") << QStringLiteral("x.quillmere-unknown") << QString();
    }
    void definitionByFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, definition);
        const KSH::Repository repository;
        const KSH::Definition found = repository.definitionForFileName(fileName);
        QCOMPARE(found.isValid(), !definition.isEmpty());
        if (found.isValid())
            QCOMPARE(found.name(), definition);
    }

    void coloursAComment_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("comment");
        QTest::newRow("C") << QStringLiteral("x.c") << QStringLiteral("int x; /* note */")
                           << QStringLiteral("/* note */");
        QTest::newRow("Python") << QStringLiteral("x.py") << QStringLiteral("x = 1  # note")
                                << QStringLiteral("# note");
    }
    void coloursAComment()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, line);
        QFETCH(QString, comment);
        const KSH::Repository repository;
        StyleRecorder recorder;
        recorder.setDefinition(repository.definitionForFileName(fileName));
        recorder.colour(line);
        // Both rows give 7: in the C line the ten units 7 to 16 are the comment, in the Python
        // line the six units 7 to 12.
        const int at = line.indexOf(comment);
        QVERIFY(allOf(recorder.styles, at, comment.size(), KSH::Theme::Comment));
        // The first unit is code in both rows. Without this check, a highlighter that gave the
        // whole line the comment style would pass.
        QVERIFY(!allOf(recorder.styles, 0, 1, KSH::Theme::Comment));
    }

    void oneRepositoryPerThread()
    {
        // Each thread loads its own definitions and colours the same line.
        const QString line = QStringLiteral("int x; /* note */");
        // One list per thread, each written by its own thread and read after the joins, so no lock
        // is needed.
        QList<KSH::Theme::TextStyle> seen[2];
        auto colour = [&line](QList<KSH::Theme::TextStyle>* out) {
            const KSH::Repository repository;
            StyleRecorder recorder;
            recorder.setDefinition(repository.definitionForFileName(QStringLiteral("x.c")));
            recorder.colour(line);
            *out = recorder.styles;
        };
        // No QVERIFY or QCOMPARE may stand between here and the joins: on failure they return, and
        // destroying a thread that is still joinable ends the process. The joins also keep the
        // captured line alive for as long as the threads use it.
        std::thread first(colour, &seen[0]);
        std::thread second(colour, &seen[1]);
        first.join();
        second.join();
        // Compared first, since two empty lists would be equal as well.
        QCOMPARE(seen[0].size(), line.size());
        QCOMPARE(seen[0], seen[1]);
        // The first slash is at 7 and the comment is 10 units long, which reaches exactly the end
        // of the 17-unit line.
        QVERIFY(allOf(seen[0], line.indexOf(QLatin1Char('/')), 10, KSH::Theme::Comment));
    }
};

QTEST_GUILESS_MAIN(TestSyntaxLibrary)
#include "test_syntaxlibrary.moc"
