/*
 * Judges from the text of one hunk side whether it starts inside something opened above it. The
 * public functions are separate tests over the side's lines, sharing no state, so they can be
 * called in any order; the file-local helpers judge a single line for them. Most stop at the first
 * line that decides, while openersBefore and readsAsPythonCode weigh the whole side. They are
 * guesses from the text, not a parse. An empty list gives false, an empty string, or a TripleQuote
 * whose nextLine is -1.
 */
#include "syntax/fragmentstart.h"

#include <algorithm>
#include <array>

namespace patch {

bool closesBeforeOpening(const QList<QStringView>& lines, QStringView open, QStringView close)
{
    // An empty marker is found at position 0 of a line, so it would decide at once.
    if (open.isEmpty() || close.isEmpty())
        return false;
    for (QStringView line : lines) {
        const qsizetype o = line.indexOf(open);
        const qsizetype c = line.indexOf(close);
        if (c >= 0 && (o < 0 || c < o))
            return true;
        if (o >= 0)
            return false;
    }
    return false;
}

bool continuesStarComment(const QList<QStringView>& lines)
{
    for (QStringView raw : lines) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (!line.startsWith(u'*'))
            return false;
        return line.size() == 1 || line[1] == u' ' || line[1] == u'\t' || line[1] == u'*' || line[1] == u'/';
    }
    return false;
}

bool holdsDocumentationTags(const QList<QStringView>& lines)
{
    for (QStringView line : lines) {
        // The blank that ends "@a ", "@c " and "@p " keeps these short tags from matching the
        // start of a longer word such as "@author".
        for (QStringView tag : {QStringView(u"@param"), QStringView(u"@return"), QStringView(u"@brief"),
                                QStringView(u"@throw"), QStringView(u"@a "), QStringView(u"@c "),
                                QStringView(u"@p "), QStringView(u"\\brief"), QStringView(u"\\param")}) {
            if (line.contains(tag))
                return true;
        }
    }
    return false;
}

namespace {

// A line of a sentence: four words or more, mostly of letters, ending as a
// sentence or a clause does, and nothing a statement or a directive starts
// or ends with.
bool readsAsSentence(QStringView line)
{
    // `line` must be trimmed and not empty, since back() below needs a character; startsAsProse
    // sees to both.
    if (line.startsWith(u'#') || line.startsWith(u"//") || line.startsWith(u'*') || line.contains(u" = "))
        return false;
    const QChar last = line.back();
    if (!(last.isLetter() || last == u'.' || last == u':'))
        return false;
    int words = 0;
    int plain = 0;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == u' ')
            ++i;
        const qsizetype start = i;
        bool letters = true;
        while (i < line.size() && line[i] != u' ') {
            const QChar c = line[i];
            // A digit, bracket, underscore or other sign makes the whole word count as not plain.
            if (!(c.isLetter() || c == u'.' || c == u',' || c == u';' || c == u':' || c == u'\'' || c == u'-'))
                letters = false;
            ++i;
        }
        if (i > start) {
            ++words;
            plain += letters;
        }
    }
    // At least 70% of the words must be plain, in whole numbers: 3 of 4 passes (30 >= 28), 2 of 4
    // fails (20 < 28).
    return words >= 4 && plain * 10 >= words * 7;
}

}  // namespace

bool startsAsProse(const QList<QStringView>& lines)
{
    int seen = 0;
    for (QStringView raw : lines) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.contains(u"/*") || line.contains(u"*/") || !readsAsSentence(line))
            return false;
        // Two sentences are needed, as one line of code may read like one. A side that runs out
        // after a single sentence gives false.
        if (++seen == 2)
            return true;
    }
    return false;
}

bool continuesDirective(const QList<QStringView>& lines)
{
    if (lines.isEmpty())
        return false;
    // Only the very first line counts, even when it is blank. "#define A \" gives false because
    // the directive begins here, not above.
    const QStringView first = lines.front().trimmed();
    return first.endsWith(u'\\') && !first.startsWith(u'#');
}

// When both quotes stand in one line, the one further left wins. nextLine equals lines.size() when
// the quote is in the last line, so check it before using it as an index. The returned view points
// at a literal and does not depend on `lines`.
TripleQuote firstTripleQuote(const QList<QStringView>& lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype d = lines[i].indexOf(u"\"\"\"");
        const qsizetype s = lines[i].indexOf(u"'''");
        if (d >= 0 && (s < 0 || d < s))
            return {QStringView(u"\"\"\""), i + 1};
        if (s >= 0)
            return {QStringView(u"'''"), i + 1};
    }
    return {};
}

// One pass keeps a stack of the brackets opened here and notes a closer only when that stack is
// empty. "a], b)" notes "[" and then "(", and the result is "([".
QString openersBefore(const QList<QStringView>& lines)
{
    QString open;      // the brackets opened inside the fragment, innermost last
    QString missing;   // the openers of the unmatched closers, innermost first
    for (QStringView line : lines) {
        // The quote state starts anew on each line, so a lone apostrophe hides brackets only up to
        // the end of its own line.
        QChar quote;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (!quote.isNull()) {
                // The escaped character is skipped, so \" does not end the string; after a
                // backslash at the line's end the loop simply stops.
                if (c == u'\\')
                    ++i;
                else if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == u'#')
                break;
            if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'(' || c == u'[' || c == u'{') {
                open.append(c);
            } else if (c == u')' || c == u']' || c == u'}') {
                const QChar opener = c == u')' ? u'(' : c == u']' ? u'[' : u'{';
                // A closer that does not fit the innermost open bracket is ignored: in "(]" the
                // "(" stays open and nothing is noted as missing.
                if (!open.isEmpty() && open.back() == opener)
                    open.chop(1);
                else if (open.isEmpty())
                    missing.append(opener);
            }
        }
    }
    // Closers are met from the inside out, while the result lists the outermost opener first.
    std::reverse(missing.begin(), missing.end());
    return missing;
}

bool holdsStringItems(const QList<QStringView>& lines)
{
    for (QStringView raw : lines) {
        const QStringView line = raw.trimmed();
        if (line.size() < 3 || (line[0] != u'"' && line[0] != u'\''))
            continue;
        // A triple quote would otherwise read as an empty string followed by more text.
        if (line.startsWith(u"\"\"\"") || line.startsWith(u"'''"))
            continue;
        const qsizetype close = line.indexOf(line[0], 1);
        if (close < 0)
            continue;
        const QStringView after = line.mid(close + 1).trimmed();
        // The last test takes items that go on after the first string, such as "a" % b, with a
        // comma at the end.
        if (after.startsWith(u',') || after.startsWith(u':') || after.endsWith(u','))
            return true;
    }
    return false;
}

namespace {

// `word` stands in `line` as a word of its own (blanks, ';' or the line's
// ends around it).
bool holdsWord(QStringView line, QStringView word)
{
    // Goes on after a match inside a longer word: in "cases case" the match at 0 fails on the 's'
    // after it, and the one at 6 counts.
    for (qsizetype at = line.indexOf(word); at >= 0; at = line.indexOf(word, at + 1)) {
        const qsizetype end = at + word.size();
        const bool startOk = at == 0 || line[at - 1] == u' ' || line[at - 1] == u'\t' || line[at - 1] == u';';
        const bool endOk = end == line.size() || line[end] == u' ' || line[end] == u'\t' || line[end] == u';';
        if (startOk && endOk)
            return true;
    }
    return false;
}

}  // namespace

bool endsCaseFirst(const QList<QStringView>& lines)
{
    for (QStringView line : lines) {
        // Tested before the closers, so a whole "case x in a) ;; esac" on one line gives false.
        if (holdsWord(line, u"case"))
            return false;
        if (line.contains(u";;") || holdsWord(line, u"esac"))
            return true;
    }
    return false;
}

bool closesBraceFirst(const QList<QStringView>& lines)
{
    for (QStringView raw : lines) {
        const QStringView line = raw.trimmed();
        // Tested before the '}', so "} || {" gives false, while "}" alone or "} > log" gives true.
        if (line.contains(u'{'))
            return false;
        if (line == u"}" || line.startsWith(u"} "))
            return true;
    }
    return false;
}

bool beginsWithPattern(const QList<QStringView>& lines)
{
    for (QStringView raw : lines) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype close = line.indexOf(u')');
        // Only the text before the first ')' must be free of spaces: "a|b) run x" is a pattern,
        // "run (x)" is not. A line that starts with ')' has close at 0 and fails.
        return close > 0 && !line.left(close).contains(u' ');
    }
    return false;
}

bool holdsMembers(const QList<QStringView>& lines)
{
    for (QStringView raw : lines) {
        const QStringView line = raw.trimmed();
        if (!line.startsWith(u'"'))
            continue;
        const qsizetype close = line.indexOf(u'"', 1);
        // `close` is -1 when the quote does not end in this line. Blanks before the colon are
        // allowed, as in "a" : 1.
        if (close > 0 && line.mid(close + 1).trimmed().startsWith(u':'))
            return true;
    }
    return false;
}

namespace {

// Matched as prefixes of a trimmed line. The entries with a blank or colon need it there, so
// "iffy" is not "if "; those without one, such as "return" and "pass", can also stand alone on the
// line.
constexpr std::array<const char16_t*, 22> kLeadingWords = {
    u"def ", u"class ", u"return", u"import ", u"from ", u"if ", u"elif ", u"else:", u"for ", u"while ",
    u"try:", u"except", u"finally:", u"with ", u"raise", u"yield", u"pass", u"break", u"continue",
    u"assert ", u"async ", u"self.",
};

// `line` must be trimmed and not empty, for the prefixes and for back() to hold; readsAsPythonCode
// skips blank lines before calling.
bool readsAsStatement(QStringView line)
{
    if (line.startsWith(u'@') || line.startsWith(u'#'))
        return true;
    for (const char16_t* w : kLeadingWords) {
        if (line.startsWith(QStringView(w)))
            return true;
    }
    // A block's head ends in ':' too, but so does many a line of prose: the
    // heads that count are those of the leading words above.
    const QChar last = line.back();
    if (last == u'(' || last == u')' || last == u'[' || last == u']' || last == u'{' || last == u'}')
        return true;
    // An item of a call or a literal, not a clause of a sentence.
    if (last == u',') {
        // A comma alone proves nothing, as a clause of prose ends in one too: "name=value," counts
        // as code, "as said before," does not.
        for (QChar c : line) {
            if (c == u'=' || c == u'(' || c == u'[' || c == u'{' || c == u'\'' || c == u'"')
                return true;
        }
    }
    // An assignment: "x = 1", "x += 1".
    return line.indexOf(u" = ") > 0 || line.contains(u" += ") || line.contains(u" -= ");
}

}  // namespace

bool readsAsPythonCode(const QList<QStringView>& lines)
{
    int code = 0;
    int prose = 0;
    for (QStringView raw : lines) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (readsAsStatement(line))
            ++code;
        else
            ++prose;
    }
    // A tie counts as code: 2 against 2 gives true, 1 against 2 false. Without a non-blank line
    // the answer is false.
    return code > 0 && code >= prose;
}

}  // namespace patch
