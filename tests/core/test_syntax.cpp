// Syntax colours of a file's rows: the definition chosen by name and by
// first line, the compact spans of a side, the styles of known C, Python
// and Markdown hunks, the fragment rules against colouring the whole file,
// and passes that are stopped or take too long. Patches are made by git.

#include "materialize/materializejob.h"
#include "scan/scanjob.h"
#include "syntax/colouring.h"
#include "syntax/firstline.h"
#include "syntax/fragmentstart.h"
#include "syntax/sidespans.h"
#include "syntax/stylenames.h"

#include "support/fixtures.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace patch;
using patch::test::GitRepo;

namespace {

// A file of one repository changed from `before` to `after`, diffed by git
// with `context` lines, and its rows as the viewer builds them.
struct Changed {
    // The path serves twice: it is where the file is written in the repository, and the name
    // colourRows later picks a definition by.
    QString path;
    QString patch;
    QList<QString> oldLines;
    QList<QString> newLines;
    // Stays null unless both scans in change() find exactly one file, so a test has to check it
    // before it reads any rows.
    std::shared_ptr<const FileRows> rows;
};

// Splitting leaves one empty string behind a final newline, and only that one is taken off:
// "a\nb\n" gives a and b, while "a\n\n" keeps its blank second line. Empty text gives an empty
// list. The indices then match the line numbers git counts, which disagreements() relies on.
QList<QString> linesOf(const QByteArray& text)
{
    QList<QString> out = QString::fromUtf8(text).split(u'\n');
    if (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out;
}

// `before` is committed and `after` is only written to the work tree, so a plain git diff with no
// revisions shows exactly the one change. Equal texts would give an empty diff and leave the rows
// null. The smaller `context` is, the less of the surrounding file the colouring gets to see.
Changed change(GitRepo& repo, const QString& path, const QByteArray& before, const QByteArray& after, int context = 3)
{
    Changed c;
    c.path = path;
    repo.write(path, before);
    repo.commitAll(QStringLiteral("before"));
    repo.write(path, after);
    c.patch = repo.writeScratch(QStringLiteral("change.patch"),
                                repo.git({QStringLiteral("diff"), QStringLiteral("-U%1").arg(context)}));
    // The patch is scanned twice, by the helper and by the scan whose outcome feeds the row
    // building. Both must agree that it holds one file, otherwise the rows stay null and the
    // calling test fails at its own check.
    const ScanOutcome scanned = patch::test::scanFile(c.patch);  // checked in pieces too
    const std::shared_ptr<ScanOutcome> outcome = runScan(c.patch, nullptr);
    if (outcome->files.size() == 1 && scanned.files.size() == 1)
        c.rows = runMaterialize(makeMaterializeJob(c.patch, *outcome, 0, 0), nullptr);
    c.oldLines = linesOf(before);
    c.newLines = linesOf(after);
    return c;
}

// The first row whose text contains `needle`, or -1.
qsizetype rowWith(const FileRows& rows, const QString& needle)
{
    // The topmost match wins, so a needle has to be chosen with the order of rows in mind. In a
    // changed pair the removed row stands above the added one: "here" finds "words here." before
    // it could find "words there.".
    for (qsizetype r = 0; r < rows.rows.size(); ++r) {
        if (rows.rows[r].text.contains(needle))
            return r;
    }
    return -1;
}

// The style of the first unit of `needle` in row `row`'s side; a value of no
// style when the row or the needle is not there.
SyntaxStyle styleAt(const RowStyles& styles, const FileRows& rows, qsizetype row, RowSide side, const QString& needle)
{
    // This value lies outside the named styles, so an equality check against a real style fails
    // when the text was not found, instead of passing by chance as it might with Normal.
    constexpr auto kNowhere = static_cast<SyntaxStyle>(255);
    if (row < 0 || row >= rows.rows.size())
        return kNowhere;
    const QString& text = rows.rows.at(row).text;
    const qsizetype at = text.indexOf(needle);
    // Only the first occurrence in the row counts. In "def f(x):" the needle "f" would hit the
    // last letter of "def", which is why a check for the function name has to ask for "f(".
    if (at < 0)
        return kNowhere;
    // The spans are compact and leave out Normal, so they are spread to one style per UTF-16 unit
    // over the row's full width. Units that no span covers can then be looked up too, and `at` is
    // within range because indexOf found it in the same text.
    const StyleSpanRange spans = styles.of(row, side);
    return unitStyles(spans.first, spans.last, static_cast<int>(text.size())).at(static_cast<std::size_t>(at));
}

// The rows' sides whose styles differ from colouring the whole old (new)
// file, as "old 12" or "new 7".
QStringList disagreements(const Changed& c, const RowStyles& styles, const QString& definition)
{
    // The reference is each side's complete text coloured from its first line, so whatever was
    // opened above a hunk is known here. Index 0 is the old file and index 1 the new one.
    const TextStyles whole[2] = {colourWholeText(definition, c.oldLines), colourWholeText(definition, c.newLines)};
    QStringList out;
    for (qsizetype r = 0; r < c.rows->rows.size(); ++r) {
        const DiffRow& row = c.rows->rows[r];
        const int width = static_cast<int>(row.text.size());
        for (RowSide side : {RowSide::Old, RowSide::New}) {
            const bool old = side == RowSide::Old;
            // An added row has no old line and a removed row no new line, so that side is skipped
            // before its line number is used as an index. Context rows are compared on both sides.
            if (row.kind == (old ? DiffRowKind::Added : DiffRowKind::Removed))
                continue;
            const TextStyles& w = whole[old ? 0 : 1];
            const qsizetype line = (old ? row.oldLine : row.newLine) - 1;
            const StyleSpanRange mine = styles.of(r, side);
            // Styles are compared unit by unit and not span by span, so two tables that cut the
            // same colours at different places still count as equal.
            if (unitStyles(mine.first, mine.last, width)
                != unitStyles(w.spans.data() + w.starts[line], w.spans.data() + w.starts[line + 1], width))
                out << QStringLiteral("%1 %2").arg(old ? QStringLiteral("old") : QStringLiteral("new")).arg(line + 1);
        }
    }
    return out;
}

// Both ends are included, and each "%d" in the format is replaced, not just the first. This is
// plain replacement, not printf, so a format may hold line breaks and several numbers: one pass
// can write a whole three-line shell case branch. If `from` is above `to` the result is empty.
QByteArray numbered(const char* format, int from, int to)
{
    QByteArray out;
    for (int i = from; i <= to; ++i)
        out += QByteArray(format).replace("%d", QByteArray::number(i)) + '\n';
    return out;
}

// A C file of `lines` lines with star comments among the code, and the
// same with every `every`-th line changed: many hunks, some starting inside
// a comment.
QByteArray manyHunksC(int lines, int every, bool changed)
{
    QByteArray out;
    for (int i = 1; i <= lines; ++i) {
        QByteArray line;
        if (i % 50 == 1)
            line = "/* block " + QByteArray::number(i);
        else if (i % 50 < 6)
            line = " * note " + QByteArray::number(i);
        else if (i % 50 == 6)
            line = " */";
        else
            line = "int value_" + QByteArray::number(i) + " = " + QByteArray::number(i) + ";";
        // A trailing space makes git see a changed line while its words stay the same. With
        // `every` at 20 the changed lines are 3, 23, 43 and so on. With three context lines a hunk
        // reaches from 20 to 26 and the next from 40 to 46, so they never join. `every` must be
        // above 3, or no line has the remainder 3.
        if (changed && i % every == 3)
            line += " ";
        out += line + '\n';
    }
    return out;
}

// Whether side spans of rows [from, to) are the same in both tables.
bool sameSpans(const RowStyles& a, const RowStyles& b, qsizetype from, qsizetype to)
{
    // Both tables need at least `to` rows. The span counts are compared first, so the inner loop
    // can index both ranges with one counter. Spans are compared as they are stored here, so a
    // different cut of the same colours counts as a difference, unlike in disagreements().
    for (qsizetype r = from; r < to; ++r) {
        for (RowSide side : {RowSide::Old, RowSide::New}) {
            const StyleSpanRange x = a.of(r, side);
            const StyleSpanRange y = b.of(r, side);
            if (x.size() != y.size())
                return false;
            for (qsizetype i = 0; i < x.size(); ++i) {
                const StyleSpan& p = x.first[i];
                const StyleSpan& q = y.first[i];
                if (p.start != q.start || p.length != q.length || p.style != q.style)
                    return false;
            }
        }
    }
    return true;
}

// A single span on either side of one row is enough. An empty range of rows has none and gives
// false.
bool hasSpans(const RowStyles& styles, qsizetype from, qsizetype to)
{
    for (qsizetype r = from; r < to; ++r)
        if (!styles.of(r, RowSide::Old).isEmpty() || !styles.of(r, RowSide::New).isEmpty())
            return true;
    return false;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row. The class has no fields, and a test that
// needs a patch makes its own GitRepo, so the tests do not depend on their order.
class TestSyntax : public QObject {
    Q_OBJECT
private slots:
    void firstLineNamesLanguage_data()
    {
        // The expected value is a sample file name rather than a language, so a first line can be
        // looked up the way a path is. An empty name means the line says nothing known.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("env python3") << "#!/usr/bin/env python3" << "x.py";
        // What follows env is not necessarily the interpreter: here the option -S has to be passed
        // over, and in the next row the assignment LC_ALL=C. The version in python3.11 must not
        // get in the way either.
        QTest::newRow("env with option") << "#!/usr/bin/env -S python3.11 -u" << "x.py";
        QTest::newRow("env with variable") << "#!/usr/bin/env LC_ALL=C perl -w" << "x.pl";
        QTest::newRow("bin sh") << "#!/bin/sh" << "x.sh";
        QTest::newRow("bash with space") << "#! /bin/bash -e" << "x.sh";
        QTest::newRow("node") << "#!/usr/bin/node" << "x.js";
        QTest::newRow("emacs mode") << "# -*- mode: python; coding: utf-8 -*-" << "x.py";
        QTest::newRow("emacs bare") << "// <vector> -*- C++ -*-" << "x.cpp";
        QTest::newRow("vim set ft") << "# vim: set ft=sh:" << "x.sh";
        QTest::newRow("vim filetype") << "/* vim: filetype=c */" << "x.c";
        // From here on the rows must give an empty name: an interpreter nobody knows, a mode line
        // without its closing -*-, ordinary text, an empty line, and a hash bang with nothing
        // after it.
        QTest::newRow("unknown interpreter") << "#!/usr/bin/frobnicate" << "";
        QTest::newRow("emacs without close") << "# -*- mode: python" << "";
        QTest::newRow("plain text") << "hello, world" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("bare hash bang") << "#!" << "";
    }
    void firstLineNamesLanguage()
    {
        QFETCH(QString, line);
        QFETCH(QString, fileName);
        QCOMPARE(fileNameForFirstLine(line), fileName);
    }

    void definitionByNameElseFirstLine_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("definition");
        QTest::newRow("C") << "src/main.c" << "" << "C";
        QTest::newRow("Python") << "lib/tool.py" << "" << "Python";
        QTest::newRow("Markdown") << "README.md" << "" << "Markdown";
        QTest::newRow("Rust") << "src/lib.rs" << "" << "Rust";
        QTest::newRow("Go") << "main.go" << "" << "Go";
        QTest::newRow("JSON") << "package.json" << "" << "JSON";
        QTest::newRow("YAML") << "ci/config.yaml" << "" << "YAML";
        QTest::newRow("shell by name") << "build.sh" << "" << "Bash";
        // The two sources disagree on purpose: the suffix says C and the first line Python. The
        // name has to win, and the first line counts only when the name gives nothing.
        QTest::newRow("name wins over first line") << "tool.c" << "#!/usr/bin/python3" << "C";
        QTest::newRow("shebang python") << "bin/tool" << "#!/usr/bin/env python3" << "Python";
        // The dot belongs to the folder rules.d and not to the file. "hook" has no suffix of its
        // own, so the decision has to fall to the shebang.
        QTest::newRow("shebang sh") << "debian/rules.d/hook" << "#!/bin/sh" << "Bash";
        QTest::newRow("mode line") << "scripts/thing" << "# -*- mode: python -*-" << "Python";
        QTest::newRow("nothing known") << "LICENSE-notes" << "Permission is granted" << "";
    }
    void definitionByNameElseFirstLine()
    {
        QFETCH(QString, path);
        QFETCH(QString, firstLine);
        QFETCH(QString, definition);
        QCOMPARE(definitionNameFor(path, firstLine), definition);
    }

    // What the painter gets for one line: Normal left out, neighbours of one
    // style merged, a run past UINT16_MAX cut, reports out of order dropped.
    void sideSpansAreCompact_data()
    {
        QTest::addColumn<QList<QList<int>>>("reports");  // start, length, style
        QTest::addColumn<QList<QList<int>>>("spans");
        const int kw = static_cast<int>(SyntaxStyle::Keyword);
        const int str = static_cast<int>(SyntaxStyle::String);
        QTest::newRow("normal left out") << QList<QList<int>>{{0, 3, 0}, {3, 2, kw}, {5, 4, 0}}
                                         << QList<QList<int>>{{3, 2, kw}};
        QTest::newRow("adjacent merged") << QList<QList<int>>{{0, 1, str}, {1, 5, str}, {6, 1, kw}}
                                         << QList<QList<int>>{{0, 6, str}, {6, 1, kw}};
        QTest::newRow("gap not merged") << QList<QList<int>>{{0, 1, str}, {2, 1, str}}
                                        << QList<QList<int>>{{0, 1, str}, {2, 1, str}};
        // A span's length stops at 65535, so 70000 units of one style become two spans: 65535 from
        // 0, then the remaining 70000 - 65535 = 4465 from 65535.
        QTest::newRow("long cut") << QList<QList<int>>{{0, 70000, str}}
                                  << QList<QList<int>>{{0, 65535, str}, {65535, 4465, str}};
        // Merging fills the first span before it starts another. 65000 + 1000 is 66000, so the
        // first grows by 535 to 65535 and the other 465 units begin at 65535.
        QTest::newRow("merge up to the limit") << QList<QList<int>>{{0, 65000, str}, {65000, 1000, str}}
                                               << QList<QList<int>>{{0, 65535, str}, {65535, 465, str}};
        // The second report starts at 2, before the first ends at 4, and is dropped whole rather
        // than trimmed to its last two units. The third starts exactly at 4 and is kept, so a
        // dropped report must not move the end that later ones are measured against.
        QTest::newRow("overlap dropped") << QList<QList<int>>{{0, 4, kw}, {2, 4, str}, {4, 1, str}}
                                         << QList<QList<int>>{{0, 4, kw}, {4, 1, str}};
        QTest::newRow("empty and negative dropped") << QList<QList<int>>{{0, 0, kw}, {-1, 3, kw}, {1, -2, kw}}
                                                    << QList<QList<int>>{};
    }
    void sideSpansAreCompact()
    {
        QFETCH(QList<QList<int>>, reports);
        QFETCH(QList<QList<int>>, spans);
        // An earlier line's span stays apart from this line's.
        std::vector<StyleSpan> out(1, StyleSpan{0, 9, SyntaxStyle::String, 0});
        // The 1 is the index in `out` where this line's spans begin. Without that bound, a first
        // report at 0 would be measured against the earlier line's span, which ends at 9, and be
        // taken for an overlap.
        for (const QList<int>& r : reports)
            appendStyleSpan(out, 1, r[0], r[1], static_cast<SyntaxStyle>(r[2]));
        QList<QList<int>> got;
        for (std::size_t i = 1; i < out.size(); ++i)
            got.append({out[i].start, out[i].length, static_cast<int>(out[i].style)});
        QCOMPARE(got, spans);
        // The span at index 0 has style String, like many of the reports, so a merge across the
        // line boundary would show as a length other than 9.
        QCOMPARE(out.front().length, 9);
    }

    // The tests of the text alone, each rule on lines that should and lines
    // that should not set it off.
    void fragmentTests_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QStringList>("lines");
        // The result is text for all rules, so that yes and no, a list of brackets and a kind of
        // quote fit in one column.
        QTest::addColumn<QString>("result");
        auto row = [](const char* name, const char* rule, QStringList lines, const char* result) {
            QTest::newRow(name) << QString::fromLatin1(rule) << lines << QString::fromLatin1(result);
        };
        row("close first", "closes", {" * text", " */", "int x; /* a */"}, "yes");
        row("open first", "closes", {"int x; /* a */", " */"}, "no");
        // Order counts within a line as well: the close stands left of the open, so the line ends
        // a comment begun above it and then starts another.
        row("close before open on a line", "closes", {"end */ int y; /* b"}, "yes");
        row("neither", "closes", {"int x;", "return x;"}, "no");
        // The leading blank line settles nothing and is passed over. The first line with text
        // decides, which is why "code first" below gives no although a star line follows.
        row("star text", "star", {"", " * the notes go on"}, "yes");
        row("lone star", "star", {"   *"}, "yes");
        row("double star", "star", {" ** ends here"}, "yes");
        // A star directly before a name is a dereference. Taking it for comment text would colour
        // ordinary C code as a comment.
        row("dereference", "star", {"*p = 1;"}, "no");
        row("code first", "star", {"int x;", " * y"}, "no");
        row("continued macro", "directive", {"    { 1, x }, \\", "    { 0 }"}, "yes");
        // This line also ends in a backslash, but it is the start of the directive. The fragment
        // shows the directive itself, so nothing has to be assumed above it.
        row("directive itself", "directive", {"#define X \\", "  1"}, "no");
        row("no backslash", "directive", {"    { 1, x },"}, "no");
        row("licence prose", "prose", {"   This file is part of the library.", "   You can redistribute it and/or"}, "yes");
        // Together with the row above, this shows that one line of prose is not enough when code
        // follows it.
        row("one sentence then code", "prose", {"   This file is part of the library.", "int x;"}, "no");
        row("declaration", "prose", {"extern int value (int a, int b);", "int x;"}, "no");
        row("prose after a marker", "prose", {"/* This file is part of it.", "   and so on and on"}, "no");
        row("doc tag", "tags", {" *  @param  x  An argument."}, "yes");
        row("email is no tag", "tags", {" * Written by someone@example.org"}, "no");
        // The closers without an opener come in the order ], ), }, since (1, 2) is balanced by
        // itself. The first one closes the innermost bracket, so the openers read from the outside
        // in are the reverse: {([.
        row("unmatched closers", "openers", {"    'a': (1, 2),", "  ])", "}"}, "{([");
        row("balanced", "openers", {"f(x)", "[1, {2: 3}]"}, "");
        // The closing brackets here stand in strings and in a comment. Counting them would invent
        // openers above a fragment that needs none.
        row("brackets in quotes and comments", "openers", {"s = ')'  # )", "t = \"]\""}, "");
        row("string items", "items", {"    'key': 1,"}, "yes");
        row("string list", "items", {"    \"a\", \"b\","}, "yes");
        // A lone string could be an item or a one-line docstring. Without a comma or a colon after
        // it, it must not be taken as a sign of an open bracket.
        row("one-line docstring", "items", {"    \"Return it.\""}, "no");
        row("case ends first", "case", {"        echo x", "        ;;", "    stop)"}, "yes");
        row("case opens first", "case", {"case $1 in", "  a) x;;"}, "no");
        row("esac first", "case", {"  *) usage", "esac"}, "yes");
        // The letters "case" at the end of "showcase" are no keyword, so words have to be matched
        // whole.
        row("word inside a word", "case", {"echo showcase;", "x"}, "no");
        row("pattern first", "pattern", {"", "    --fakeroot)", "        x=1"}, "yes");
        row("command first", "pattern", {"        echo \"a (b)\""}, "no");
        row("brace closes first", "brace", {"    return 0", "}"}, "yes");
        row("brace opens first", "brace", {"f() {", "}"}, "no");
        // The colon after the string makes it a member. The next row has strings with commas only,
        // as an array would, and must give no.
        row("members", "members", {"  \"name\": 1,"}, "yes");
        row("string values", "members", {"  \"a\", \"b\""}, "no");
        // The answer names the first triple quote and how the lines after it read. Code after it
        // means the quote closed a docstring begun above, and prose means it opened one.
        row("docstring end then code", "quote",
            {"    that's all.", "    \"\"\"", "    if x:", "        return f(x)", "    y = 2"}, "\"\"\" code");
        row("docstring opens prose", "quote",
            {"def f(x):", "    '''Return the thing", "    that the caller asked for", "    when it is there"}, "''' prose");
        // "Arguments, all optional:" ends in a colon as a Python block header does, and "fp : a
        // file" looks like an annotation. Neither may tip the reading over to code.
        row("prose ending in colons", "quote", {"    \"\"\"", "    Arguments, all optional:", "    fp : a file"}, "\"\"\" prose");
        row("no triple quote", "quote", {"x = 'a'"}, "");
    }
    void fragmentTests()
    {
        QFETCH(QString, rule);
        QFETCH(QStringList, lines);
        QFETCH(QString, result);
        // The views own no text and point into `lines`, which therefore has to live, unchanged, as
        // long as they do.
        const QList<QStringView> views(lines.cbegin(), lines.cend());
        auto yes = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };
        QString got;
        if (rule == QLatin1String("closes"))
            got = yes(closesBeforeOpening(views, u"/*", u"*/"));
        else if (rule == QLatin1String("star"))
            got = yes(continuesStarComment(views));
        else if (rule == QLatin1String("directive"))
            got = yes(continuesDirective(views));
        else if (rule == QLatin1String("prose"))
            got = yes(startsAsProse(views));
        else if (rule == QLatin1String("tags"))
            got = yes(holdsDocumentationTags(views));
        else if (rule == QLatin1String("openers"))
            got = openersBefore(views);
        else if (rule == QLatin1String("items"))
            got = yes(holdsStringItems(views));
        else if (rule == QLatin1String("case"))
            got = yes(endsCaseFirst(views));
        else if (rule == QLatin1String("pattern"))
            got = yes(beginsWithPattern(views));
        else if (rule == QLatin1String("brace"))
            got = yes(closesBraceFirst(views));
        else if (rule == QLatin1String("members"))
            got = yes(holdsMembers(views));
        else if (rule == QLatin1String("quote")) {
            // nextLine is where the reading after the quote begins, so the lines above the quote
            // do not influence whether it counts as code or prose. With no triple quote in the
            // lines, `got` stays empty, as the last data row expects.
            const TripleQuote q = firstTripleQuote(views);
            if (!q.quote.isEmpty())
                got = q.quote.toString() + QLatin1String(readsAsPythonCode(views.mid(q.nextLine)) ? " code" : " prose");
        }
        QCOMPARE(got, result);
    }

    // Known hunks of three languages, each check a row (found by a piece of
    // its text), a side, a piece of the row and the styles every version of
    // the definitions since 5.103 gives it.
    void knownHunks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("definition");
        // The fields are parted by | and the accepted styles by /, so no piece of text in a check
        // may contain a |. A check passes when the style found is any one of those listed.
        QTest::addColumn<QStringList>("checks");  // "row|side|piece|Style/Style"
        // "return 0" is a context row and is checked on both sides. The two strings differ, so
        // "hello\n" with its quotes leads to the removed row and "hello, world" to the added one.
        QTest::newRow("C") << "src/hello.c"
                           << QByteArray("#include <stdio.h>\n\nint main(void)\n{\n    /* greet */\n"
                                         "    printf(\"hello\\n\");\n    return 0;\n}\n")
                           << QByteArray("#include <stdio.h>\n\nint main(void)\n{\n    /* greet */\n"
                                         "    printf(\"hello, world\\n\");\n    return 0;\n}\n")
                           << "C"
                           << QStringList{"return 0|old|return|Keyword/ControlFlow", "return 0|new|return|Keyword/ControlFlow",
                                          "greet|old|greet|Comment", "greet|new|greet|Comment",
                                          "hello, world|new|world|String", "\"hello\\n\"|old|hello|String",
                                          "main|new|main|Normal/Function"};
        QTest::newRow("Python") << "tool.py"
                                << QByteArray("import os\n\n\ndef f(x):\n    # note\n    if x:\n        return \"yes\"\n"
                                              "    return 'no'\n")
                                << QByteArray("import os\n\n\ndef f(x):\n    # note\n    if x:\n        return \"yes\"\n"
                                              "    return 'nope'\n")
                                << "Python"
                                << QStringList{"def f|new|def|Keyword", "def f|new|f(|Normal", "# note|new|note|Comment",
                                               "if x|old|if|Keyword/ControlFlow", "\"yes\"|new|yes|String",
                                               "'nope'|new|nope|String", "'no'|old|no|String"};
        QTest::newRow("Markdown") << "docs/README.md"
                                  << QByteArray("# Title\n\nSome plain words here.\n\n<!-- a note -->\n\nThe end.\n")
                                  << QByteArray("# Title\n\nSome plain words there.\n\n<!-- a note -->\n\nThe end.\n")
                                  << "Markdown"
                                  << QStringList{"# Title|new|Title|Function/Keyword", "a note|old|note|Comment",
                                                 "there|new|plain|Normal", "here|old|plain|Normal"};
    }
    void knownHunks()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, definition);
        QFETCH(QStringList, checks);
        GitRepo repo;
        QVERIFY(repo.isValid());
        // Ten context lines are more than any of these files has around its change, so the hunk
        // holds the whole file. Nothing is opened above it, and this test does not depend on the
        // fragment rules.
        const Changed c = change(repo, path, before, after, 10);
        QVERIFY(c.rows && !c.rows->rows.isEmpty());
        const Colouring colouring = colourRows(c.rows, c.path, nullptr);
        QCOMPARE(colouring.end, ColouringEnd::Coloured);
        QCOMPARE(colouring.definition, definition);
        const RowStyles& s = *colouring.styles;
        // A table of styles is only meaningful with the rows it was made from, since it is indexed
        // by row number. madeFor() ties the two together.
        QVERIFY(s.madeFor(c.rows));
        QCOMPARE(s.rowCount, c.rows->rows.size());
        // Each row has two starting points, old then new, and one more entry closes the last side.
        // The C hunk has 7 context rows and 2 changed ones, so 9 rows and 2 * 9 + 1 = 19 entries.
        QCOMPARE(s.sideStart.size(), static_cast<std::size_t>(2 * c.rows->rows.size() + 1));
        for (const QString& check : checks) {
            const QStringList f = check.split(u'|');
            const qsizetype row = rowWith(*c.rows, f[0]);
            // The first field only finds the row, and the piece to look at may be a different
            // word. It is checked here so that a wrong entry in the table fails with its own text
            // and not as a missing style.
            QVERIFY2(row >= 0 && c.rows->rows[row].text.contains(f[2]), qPrintable(check));
            const RowSide side = f[1] == QLatin1String("old") ? RowSide::Old : RowSide::New;
            const QString got = syntaxStyleName(styleAt(s, *c.rows, row, side, f[2]));
            QVERIFY2(f[3].split(u'/').contains(got), qPrintable(check + QStringLiteral(": ") + got));
        }
        // An added row has no old side, a removed row no new one.
        for (qsizetype r = 0; r < c.rows->rows.size(); ++r) {
            const DiffRowKind kind = c.rows->rows[r].kind;
            if (kind == DiffRowKind::Added)
                QVERIFY(s.of(r, RowSide::Old).isEmpty());
            if (kind == DiffRowKind::Removed)
                QVERIFY(s.of(r, RowSide::New).isEmpty());
        }
    }

    // Fragments that start inside something opened above them, made by git
    // from files changed in one place: with the rules each side is
    // coloured as colouring the whole file colours it; each side from a
    // fresh state without them, some line is not. A fragment that opens
    // what it leaves open is coloured as it stands.
    void fragmentsAsWholeFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("startedInside");  // sides the rules started inside

        // Note n is line n + 2 of the file. The notes contain "return (x)", which a pass that
        // starts as plain code would not see as comment text.
        const QByteArray notes = "int before;\n/*\n" + numbered(" * line %d of the notes, if any; return (x)", 1, 20);
        const QByteArray notesEnd = " */\nint after(int x)\n{\n    return x + 1;\n}\n";
        QTest::newRow("C: star comment closed in the hunk")
            << "notes.c" << notes + notesEnd << QByteArray(notes).replace("line 18 of", "line eighteen of") + notesEnd << 2;
        QTest::newRow("C: star comment closed below the hunk")
            << "notes.c" << notes + notesEnd << QByteArray(notes).replace("line 9 of", "line nine of") + notesEnd << 2;
        const QByteArray licence = "/* Copyright (C) 2027 The Authors of this file.\n"
            + numbered("   This is line %d of the licence and it says what it says here.", 1, 20)
            + "   End of the licence.  */\n\n#include <stddef.h>\nint value (void);\n";
        QTest::newRow("C: prose comment")
            << "prose.h" << licence << QByteArray(licence).replace("line 9 of", "line nine of") << 2;
        const QByteArray doc = "/**\n *  @brief  What it does.\n" + numbered(" *  @param  __a%d  An argument.", 1, 14)
            + " *  @return  Nothing.\n */\nvoid f(int __a1);\n";
        QTest::newRow("C++: documentation comment")
            << "doc.h" << doc << QByteArray(doc).replace("__a7  An", "__a7  One") << 2;
        const QByteArray macro = "#define TABLE(x) \\\n" + numbered("    { %d, x, \"name\" }, \\", 1, 16) + "    { 0 }\n";
        QTest::newRow("C: continued directive")
            << "table.h" << macro << QByteArray(macro).replace("{ 9, x", "{ 99, x") << 2;

        const QByteArray docstring = "def f(x):\n    \"\"\"Return the thing.\n\n"
            + numbered("    Line %d of the notes.", 1, 12);
        const QByteArray body = "    \"\"\"\n    if x:\n        y = g(x)\n        return y\n    return None\n";
        QTest::newRow("Python: docstring closed in the hunk")
            << "mod.py" << docstring + body << docstring + QByteArray(body).replace("if x:", "if x is not None:") << 2;
        QTest::newRow("Python: inside a docstring")
            << "mod.py" << docstring + body << QByteArray(docstring).replace("Line 6 of", "Line six of") + body << 2;
        const QByteArray table = "TABLE = {\n" + numbered("    'key_%d': 'value',", 1, 20) + "}\n";
        QTest::newRow("Python: items of a dictionary")
            << "table.py" << table << QByteArray(table).replace("'key_9'", "'key_nine'") << 2;
        const QByteArray open = "import os\n\n\ndef g():\n    x = 1\n    '''Begin the notes, as\n"
            + numbered("    note %d tells", 1, 12) + "    '''\n    return x\n";
        QTest::newRow("Python: opens a docstring") << "mod.py" << open << QByteArray(open).replace("x = 1", "x = 2") << 0;

        const QByteArray steps = "# Notes\n\n" + numbered("Step %d needs this:", 1, 12);
        QTest::newRow("Markdown: below the document's start")
            << "notes.md" << steps << QByteArray(steps).replace("Step 8 needs", "Step eight needs") << 2;
        const QByteArray html = "# Notes\n\n<!-- YAML\n" + numbered("- version: v%d.0.0", 1, 14) + "-->\n\nThe end.\n";
        QTest::newRow("Markdown: inside an HTML comment")
            << "notes.md" << html << QByteArray(html).replace("v12.0.0", "v12.1.0") << 2;

        const QByteArray script = "#!/bin/sh\nrun() {\n    case \"$1\" in\n"
            + numbered("    start%d)\n        echo \"starting %d\"\n        ;;", 1, 8) + "    esac\n}\n\nrun \"$@\"\n";
        QTest::newRow("shell: inside a case")
            << "run.sh" << script << QByteArray(script).replace("starting 6", "starting six") << 2;

        const QByteArray members = "{\n  \"name\": \"quillmere\",\n" + numbered("  \"key%d\": %d,", 1, 20) + "  \"end\": true\n}\n";
        QTest::newRow("JSON: members of an object")
            << "package.json" << members << QByteArray(members).replace("\"key9\": 9", "\"key9\": 99") << 2;
    }
    void fragmentsAsWholeFile()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(int, startedInside);
        GitRepo repo;
        QVERIFY(repo.isValid());
        const Changed c = change(repo, path, before, after);
        QVERIFY(c.rows);
        // One hunk gives one fragment per side, which is why the expected count of sides started
        // inside is either 2 or 0.
        QCOMPARE(c.rows->hunks.size(), 1);
        const Colouring ruled = colourRows(c.rows, c.path, nullptr);
        QVERIFY(ruled.styles);
        // Comparing with an empty list, and not just its size, makes a failure print which old and
        // new lines were coloured differently.
        QCOMPARE(disagreements(c, *ruled.styles, ruled.definition), QStringList());
        QCOMPARE(ruled.sidesStartedInside, startedInside);
        // With both rules off the colours must differ somewhere. Otherwise the fragment would come
        // out right from a fresh state anyway, and the check above would prove nothing about the
        // rules. The case with a count of 0 needs no rule, so it is left out.
        if (startedInside) {
            const Colouring bare = colourRows(c.rows, c.path, nullptr, kColouringBudgetMs, FragmentRules{false, false});
            QVERIFY(!disagreements(c, *bare.styles, bare.definition).isEmpty());
        }
    }

    // Each hunk side starts fresh: a comment opened in one hunk does not run
    // on into the next.
    // A large file's hunks in view come first, coloured as the whole pass
    // colours them, the others plain; then the whole, equal to a one-shot
    // pass. A small file, or one whose hunks are all in view, has one
    // delivery.
    void hunksInViewFirst_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("first");  // -1: the last hunk
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("early");
        QTest::newRow("top") << 24000 << 0 << 1 << true;
        QTest::newRow("middle") << 24000 << 500 << 503 << true;
        QTest::newRow("last hunk") << 24000 << -1 << -1 << true;
        // A range wholly beyond the 1200 hunks is drawn back to the last one, so there is still
        // one early delivery.
        QTest::newRow("past the end: the last") << 24000 << 90000 << 90001 << true;
        QTest::newRow("all in view") << 24000 << 0 << 90000 << false;
        QTest::newRow("small file") << 2400 << 50 << 51 << false;
    }
    void hunksInViewFirst()
    {
        QFETCH(int, lines);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(bool, early);
        GitRepo repo;
        QVERIFY(repo.isValid());
        const Changed c = change(repo, QStringLiteral("many.c"), manyHunksC(lines, 20, false),
                                 manyHunksC(lines, 20, true));
        QVERIFY(c.rows);
        const qsizetype hunks = c.rows->hunks.size();
        QCOMPARE(hunks, lines / 20);
        // This ties the sizes in the table to the threshold. 24000 lines give 1200 hunks and 9599
        // rows, and 2400 lines give 959 rows, so kEarlyDeliveryRows has to lie between the two. If
        // it is moved outside, this fails before the delivery counts do.
        QCOMPARE(c.rows->rows.size() >= kEarlyDeliveryRows, lines > 10000);
        if (first < 0)
            first = last = static_cast<int>(hunks - 1);

        // The pass without a view is the reference, both for the final styles and, hunk by hunk,
        // for the early ones.
        const Colouring oneShot = colourRows(c.rows, c.path, nullptr);
        QVERIFY(oneShot.styles);
        QList<std::shared_ptr<const RowStyles>> deliveries;
        // The callback writes to a local list by reference, and the list is read as soon as
        // colourRows returns, so deliveries have to be made during the call.
        const Colouring both = colourRows(c.rows, c.path, nullptr, kColouringBudgetMs, {}, HunksInView{first, last},
                                          [&](std::shared_ptr<const RowStyles> s) { deliveries.append(std::move(s)); });
        QCOMPARE(both.end, ColouringEnd::Coloured);
        QVERIFY(both.styles);
        QCOMPARE(both.earlyDeliveries, int(deliveries.size()));
        QCOMPARE(both.styles->sideStart, oneShot.styles->sideStart);
        QVERIFY(sameSpans(*both.styles, *oneShot.styles, 0, c.rows->rows.size()));
        QCOMPARE(both.sidesStartedInside, oneShot.sidesStartedInside);
        QCOMPARE(deliveries.size(), early ? 1 : 0);
        if (!early)
            return;

        const RowStyles& inView = *deliveries.front();
        QVERIFY(inView.madeFor(c.rows));
        // This repeats the limits the colouring is expected to apply: `first` is held to the
        // existing hunks and `last` to no less than `first`. 90000 and 90001 both become 1199.
        const qsizetype a = std::clamp<qsizetype>(first, 0, hunks - 1);
        const qsizetype b = std::clamp<qsizetype>(last, a, hunks - 1);
        for (qsizetype h = 0; h < hunks; ++h) {
            const DiffHunk& hunk = c.rows->hunks.at(h);
            // Each hunk must have colours in the full pass. Otherwise finding a hunk without spans
            // in the early table would not show that it had been held back.
            QVERIFY(hasSpans(*oneShot.styles, hunk.firstRow, hunk.endRow));
            if (h >= a && h <= b)
                QVERIFY2(sameSpans(inView, *oneShot.styles, hunk.firstRow, hunk.endRow), qPrintable(QString::number(h)));
            else
                QVERIFY2(!hasSpans(inView, hunk.firstRow, hunk.endRow), qPrintable(QString::number(h)));
        }
    }

    // Stopped once the hunks in view are delivered: the whole never comes.
    void stoppedAfterHunksInView()
    {
        // The file has to be a large one, since a small file has no early delivery and the
        // callback below would never set the flag.
        GitRepo repo;
        QVERIFY(repo.isValid());
        const Changed c = change(repo, QStringLiteral("many.c"), manyHunksC(24000, 20, false),
                                 manyHunksC(24000, 20, true));
        QVERIFY(c.rows);
        std::atomic<bool> cancel{false};
        int delivered = 0;
        const Colouring stopped = colourRows(c.rows, c.path, &cancel, kColouringBudgetMs, {}, HunksInView{3, 4},
                                             [&](std::shared_ptr<const RowStyles>) {
                                                 ++delivered;
                                                 // Setting the flag inside the callback fixes the
                                                 // moment exactly: after the hunks in view and before
                                                 // the rest, without depending on timing or a second
                                                 // thread.
                                                 cancel = true;
                                             });
        QCOMPARE(delivered, 1);
        QCOMPARE(stopped.end, ColouringEnd::Stopped);
        // The early table went out through the callback only. The result of a stopped pass carries
        // no styles, so a caller must check before using them.
        QVERIFY(!stopped.styles);
    }

    void hunksColouredApart()
    {
        GitRepo repo;
        QVERIFY(repo.isValid());
        // The comment is never closed, so in the whole file all thirty declarations lie inside it.
        // That makes a state carried from one hunk to the next visible.
        const QByteArray before = "/* open\n" + numbered("int v%d;", 1, 30);
        const QByteArray after = QByteArray(before).replace("/* open", "/* opened").replace("int v28;", "int w28;");
        const Changed c = change(repo, QStringLiteral("apart.c"), before, after, 1);
        QVERIFY(c.rows);
        QCOMPARE(c.rows->hunks.size(), 2);
        const Colouring colouring = colourRows(c.rows, c.path, nullptr);
        QVERIFY(colouring.styles);
        const qsizetype first = rowWith(*c.rows, QStringLiteral("v1;"));
        const qsizetype second = rowWith(*c.rows, QStringLiteral("w28;"));
        // v1 follows the opening mark within the same hunk, so it is a comment. This shows that
        // state does carry on from line to line inside a hunk, and the next check that it ends
        // there.
        QCOMPARE(styleAt(*colouring.styles, *c.rows, first, RowSide::New, QStringLiteral("v1")), SyntaxStyle::Comment);
        QVERIFY(styleAt(*colouring.styles, *c.rows, second, RowSide::New, QStringLiteral("int")) != SyntaxStyle::Comment);
    }

    // A pass stopped before or while it runs delivers nothing; one over its
    // time stays plain; a file of no known language, or without rows, too.
    void passesThatEndWithoutColours()
    {
        GitRepo repo;
        QVERIFY(repo.isValid());
        const QByteArray before = numbered("int value_%d = %d;", 1, 400);
        // The wider space after the equals sign changes all 400 lines, so the patch has both a
        // removed and an added row for each of them.
        const Changed c = change(repo, QStringLiteral("big.c"), before, QByteArray(before).replace(" = ", " =  "));
        QVERIFY(c.rows && c.rows->rows.size() > 400);
        // The flag is set before the call, so the pass has to look at it before it delivers
        // anything.
        std::atomic<bool> cancel{true};
        Colouring stopped = colourRows(c.rows, c.path, &cancel);
        QCOMPARE(stopped.end, ColouringEnd::Stopped);
        QVERIFY(!stopped.styles);
        // A budget of 0 ms is used up at once, which gives TooSlow whatever the speed of the
        // machine.
        const Colouring slow = colourRows(c.rows, c.path, nullptr, 0);
        QCOMPARE(slow.end, ColouringEnd::TooSlow);
        QVERIFY(!slow.styles);
        const Colouring unknown = colourRows(c.rows, QStringLiteral("notes.unknown-kind"), nullptr);
        QCOMPARE(unknown.end, ColouringEnd::Plain);
        QVERIFY(!unknown.styles);
        QCOMPARE(colourRows(nullptr, c.path, nullptr).end, ColouringEnd::Plain);
        QCOMPARE(colourRows(std::make_shared<const FileRows>(), c.path, nullptr).end, ColouringEnd::Plain);
        // The same rows and path are coloured normally here, so the endings above come from the
        // flag, the budget and the name, not from the file. It also shows that a stopped pass
        // leaves nothing behind that hinders a later one.
        const Colouring done = colourRows(c.rows, c.path, nullptr);
        QCOMPARE(done.end, ColouringEnd::Coloured);
        QVERIFY(done.styles);

        // Rows whose hunks overlap break what the table is filled by: plain.
        auto overlapping = std::make_shared<FileRows>(*c.rows);
        // Adding the first hunk a second time makes two hunks claim the same rows. The work is
        // done on a copy because the rows in `c` are shared as const.
        DiffHunk again = overlapping->hunks.front();
        overlapping->hunks.append(again);
        QCOMPARE(colourRows(overlapping, c.path, nullptr).end, ColouringEnd::Plain);
        auto cut = std::make_shared<FileRows>(*c.rows);
        // All rows are still there and only the flag differs, so the flag alone has to be enough
        // to keep the file plain.
        cut->truncated = true;
        QCOMPARE(colourRows(cut, c.path, nullptr).end, ColouringEnd::Plain);
    }

    // Passes on several threads at once wait for each other's lock and
    // colour as one pass alone does.
    void passesOnSeveralThreads()
    {
        GitRepo repo;
        QVERIFY(repo.isValid());
        const QByteArray before = "/* notes */\n" + numbered("static int value_%d(void) { return %d; }", 1, 300);
        const Changed c = change(repo, QStringLiteral("many.c"), before, QByteArray(before).replace("return", "return -"));
        QVERIFY(c.rows);
        const Colouring alone = colourRows(c.rows, c.path, nullptr);
        QVERIFY(alone.styles);
        // The vector gets its full size before any thread starts, because the threads hold
        // references into it and growing it would leave those dangling. Each thread writes only
        // its own element.
        std::vector<Colouring> results(6);
        std::vector<std::thread> threads;
        for (Colouring& r : results)
            threads.emplace_back([&r, &c] { r = colourRows(c.rows, c.path, nullptr); });
        // All threads are joined before the first check. A failing QVERIFY returns from the test,
        // and destroying a std::thread that has not been joined ends the whole program.
        for (std::thread& t : threads)
            t.join();
        for (const Colouring& r : results) {
            QVERIFY(r.styles);
            QCOMPARE(r.styles->sideStart, alone.styles->sideStart);
            // The form of std::equal with both ends given also fails when the numbers of spans
            // differ. With equal sideStart tables, matching spans mean matching styles for each
            // row.
            QVERIFY(std::equal(r.styles->spans.begin(), r.styles->spans.end(), alone.styles->spans.begin(),
                               alone.styles->spans.end(), [](const StyleSpan& a, const StyleSpan& b) {
                                   return a.start == b.start && a.length == b.length && a.style == b.style;
                               }));
        }
    }

    // The library's own themes: every style has a colour, and the light
    // theme's normal text is darker than the dark theme's.
    void rawColoursOfBothThemes()
    {
        const auto light = rawSyntaxColours(false);
        const auto dark = rawSyntaxColours(true);
        const int normal = static_cast<int>(SyntaxStyle::Normal);
        // qGray gives a brightness from 0 to 255, so 128 splits dark text for a light background
        // from light text for a dark one. It would also show if the two themes were swapped.
        QVERIFY(qGray(light[normal]) < 128);
        QVERIFY(qGray(dark[normal]) > 128);
        QVERIFY(light != dark);
        // An entry that was never filled in and left at 0 would have alpha 0, so asking for full
        // opacity finds styles without a colour.
        for (int i = 0; i < kSyntaxStyleCount; ++i)
            QVERIFY(qAlpha(light[i]) == 255 && qAlpha(dark[i]) == 255);
        QCOMPARE(syntaxStyleName(SyntaxStyle::ControlFlow), QLatin1String("ControlFlow"));
        QCOMPARE(syntaxStyleName(SyntaxStyle::Error), QLatin1String("Error"));
    }

    void toolPrintsStyleNames()
    {
        GitRepo repo;
        QVERIFY(repo.isValid());
        const Changed c = change(repo, QStringLiteral("t.c"), "int f(void)\n{\n    return 1;\n}\n",
                                 "int f(void)\n{\n    return 2;\n}\n");
        // The built program is run as a process of its own on the patch file, so `repo` and its
        // files have to be there until the last run below is over.
        const patch::test::ProcessResult r = patch::test::runProcess(
            QStringLiteral(QUILLMERE_BIN_DIR "/quillmere-scan"),
            {QStringLiteral("--rows"), QStringLiteral("0"), QStringLiteral("--syntax"), c.patch});
        QCOMPARE(r.exitCode, 0);
        const QString out = QString::fromUtf8(r.out);
        QVERIFY2(out.contains(QStringLiteral("syntax: C (coloured)")), qPrintable(out));
        // The numbers are start and length: "int" begins at unit 0 and is 3 units long. "both"
        // stands for a context row whose two sides have the same spans, while the changed lines
        // are printed as old and new.
        QVERIFY2(out.contains(QStringLiteral("  both: DataType 0+3")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("  new: ")) && out.contains(QStringLiteral("  old: ")), qPrintable(out));
        const patch::test::ProcessResult json = patch::test::runProcess(
            QStringLiteral(QUILLMERE_BIN_DIR "/quillmere-scan"),
            {QStringLiteral("--rows"), QStringLiteral("0"), QStringLiteral("--syntax"), QStringLiteral("--json"), c.patch});
        QCOMPARE(json.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(json.out).object();
        QCOMPARE(o.value(QLatin1String("definition")).toString(), QStringLiteral("C"));
        QCOMPARE(o.value(QLatin1String("end")).toString(), QStringLiteral("coloured"));
        const QJsonArray rows = o.value(QLatin1String("rows")).toArray();
        // Of the four lines one is changed, which gives three context rows, one removed and one
        // added.
        QCOMPARE(rows.size(), 5);
        // "int f(void)": a context row, the type's span on both sides.
        const QJsonArray first{0, 3, QStringLiteral("DataType")};
        QCOMPARE(rows.at(0).toObject().value(QLatin1String("oldSpans")).toArray().at(0).toArray(), first);
        QCOMPARE(rows.at(0).toObject().value(QLatin1String("newSpans")).toArray().at(0).toArray(), first);
        // The sides a row does not have must be empty in the output too: no old spans for an added
        // row and no new ones for a removed row.
        for (const QJsonValue& row : rows) {
            const QString kind = row.toObject().value(QLatin1String("kind")).toString();
            if (kind == QLatin1String("+"))
                QVERIFY(row.toObject().value(QLatin1String("oldSpans")).toArray().isEmpty());
            if (kind == QLatin1String("-"))
                QVERIFY(row.toObject().value(QLatin1String("newSpans")).toArray().isEmpty());
        }
        // The same call with a split display added must be refused with exit code 2, so a caller
        // can tell wrong arguments from a finished run.
        const patch::test::ProcessResult bad = patch::test::runProcess(
            QStringLiteral(QUILLMERE_BIN_DIR "/quillmere-scan"),
            {QStringLiteral("--rows"), QStringLiteral("0"), QStringLiteral("--syntax"), QStringLiteral("--display"),
             QStringLiteral("split"), c.patch});
        QCOMPARE(bad.exitCode, 2);
    }
};

// The tests need an event loop's application object but no window, so this main uses
// QCoreApplication and runs without a display. The moc file is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSyntax)
#include "test_syntax.moc"
