/*
 * Turns a file's first line into a file name such as "x.py" or "Makefile" that a lookup by name
 * can take. fileNameForFirstLine hands a "#!" line to fromShebang alone, and any other line to
 * fromEmacs, then to fromVim when that finds nothing. All three cut a bare name out of the line
 * and end in fileNameFor, which searches kLanguages. An empty result means "no language found" at
 * every step, and no state is kept between calls.
 */
#include "syntax/firstline.h"

#include <QList>

#include <array>

namespace patch {

namespace {

struct Language {
    const char* name;      // an interpreter's or a mode's name, lower case
    const char* fileName;  // a name the definitions take for it
};

// Interpreters and modes, by the names they go by in "#!" and mode lines.
constexpr std::array<Language, 34> kLanguages = {{
    {"python", "x.py"},     {"sh", "x.sh"},          {"bash", "x.sh"},      {"dash", "x.sh"},
    {"ash", "x.sh"},        {"ksh", "x.sh"},         {"mksh", "x.sh"},      {"zsh", "x.zsh"},
    {"shell-script", "x.sh"}, {"perl", "x.pl"},      {"cperl", "x.pl"},     {"ruby", "x.rb"},
    {"node", "x.js"},       {"nodejs", "x.js"},      {"javascript", "x.js"}, {"js", "x.js"},
    {"lua", "x.lua"},       {"php", "x.php"},        {"tclsh", "x.tcl"},    {"tcl", "x.tcl"},
    {"awk", "x.awk"},       {"gawk", "x.awk"},       {"mawk", "x.awk"},     {"fish", "x.fish"},
    {"c", "x.c"},           {"cpp", "x.cpp"},        {"c++", "x.cpp"},      {"rust", "x.rs"},
    {"go", "x.go"},         {"yaml", "x.yaml"},      {"json", "x.json"},    {"markdown", "x.md"},
    {"make", "Makefile"},   {"makefile", "Makefile"},
}};

// Trailing digits and dots go before the lookup: "Python3.11" becomes "Python", then "python", and
// gives "x.py". An empty name, or one of digits only, matches no entry. A table name must be lower
// case and must not end in a digit or a dot, or it could not be found.
QString fileNameFor(QStringView name)
{
    // "python3.11" and "python3" go by "python".
    while (!name.isEmpty() && (name.back().isDigit() || name.back() == u'.'))
        name.chop(1);
    const QString lower = name.toString().toLower();
    for (const Language& l : kLanguages) {
        if (lower == QLatin1String(l.name))
            return QString::fromLatin1(l.fileName);
    }
    return {};
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The words of `text` between blanks.
QList<QStringView> wordsOf(QStringView text)
{
    QList<QStringView> words;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        if (i > start)
            words.append(text.mid(start, i - start));
    }
    return words;
}

// `rest` is the text after "#!". For "/usr/bin/env -S LANG=C python3 -u" the first word's base
// name is "env", "-S" and "LANG=C" are skipped, and "python3" gives "x.py"; what follows the
// command is not looked at.
QString fromShebang(QStringView rest)
{
    const QList<QStringView> words = wordsOf(rest);
    if (words.isEmpty())
        return {};
    auto baseName = [](QStringView path) {
        const qsizetype slash = path.lastIndexOf(u'/');
        return slash < 0 ? path : path.mid(slash + 1);
    };
    QStringView interpreter = baseName(words.front());
    if (interpreter == u"env") {
        // env's options and variable settings come before the command.
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QStringView w = words[i];
            if (w.startsWith(u'-') || w.contains(u'='))
                continue;
            return fileNameFor(baseName(w));
        }
        return {};
    }
    return fileNameFor(interpreter);
}

// The value after `key` in a mode line's text, up to a blank, ';' or ':'.
QStringView valueAfter(QStringView text, QStringView key)
{
    // A missing key gives an empty view, which fileNameFor takes as no match. Blanks after the key
    // are skipped, so "mode: python" and "mode:python" give the same value.
    const qsizetype at = text.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    qsizetype i = at + key.size();
    while (i < text.size() && isBlank(text[i]))
        ++i;
    const qsizetype start = i;
    while (i < text.size() && !isBlank(text[i]) && text[i] != u';' && text[i] != u':')
        ++i;
    return text.mid(start, i - start);
}

QString fromEmacs(QStringView line)
{
    const qsizetype open = line.indexOf(u"-*-");
    if (open < 0)
        return {};
    // The search starts past the opening marker's three characters, or the opening marker would be
    // found as its own end.
    const qsizetype close = line.indexOf(u"-*-", open + 3);
    if (close < 0)
        return {};
    const QStringView inside = line.mid(open + 3, close - open - 3).trimmed();
    if (!inside.contains(u':'))
        return fileNameFor(inside);  // "-*- python -*-"
    // A colon means a list of settings: "mode: python; coding: utf-8" gives "python", since the
    // value stops at ';'.
    return fileNameFor(valueAfter(inside, u"mode:"));
}

QString fromVim(QStringView line)
{
    for (QStringView lead : {QStringView(u"vim:"), QStringView(u"vi:"), QStringView(u"ex:")}) {
        const qsizetype at = line.indexOf(lead);
        // The lead must begin the line or follow a blank, so the "ex:" in "regex:" does not count.
        if (at < 0 || (at > 0 && !isBlank(line[at - 1])))
            continue;
        const QStringView settings = line.mid(at + lead.size());
        for (QStringView key : {QStringView(u"filetype="), QStringView(u"ft="), QStringView(u"syntax=")}) {
            const QString found = fileNameFor(valueAfter(settings, key));
            // A value that names no known language does not end the search: the next key is tried,
            // then the next lead.
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

}  // namespace

QString fileNameForFirstLine(QStringView line)
{
    // Returns even when the interpreter is unknown; mode lines are not tried for a "#!" line.
    if (line.startsWith(u"#!"))
        return fromShebang(line.mid(2));
    QString found = fromEmacs(line);
    if (found.isEmpty())
        found = fromVim(line);
    return found;
}

}  // namespace patch
