#include "syntax/fragmentstart.h"

#include <array>

namespace patch {

bool closesBeforeOpening(const QList<QStringView>& lines, QStringView open, QStringView close)
{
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

namespace {

constexpr std::array<const char16_t*, 22> kLeadingWords = {
    u"def ", u"class ", u"return", u"import ", u"from ", u"if ", u"elif ", u"else:", u"for ", u"while ",
    u"try:", u"except", u"finally:", u"with ", u"raise", u"yield", u"pass", u"break", u"continue",
    u"assert ", u"async ", u"self.",
};

bool readsAsStatement(QStringView line)
{
    if (line.startsWith(u'@') || line.startsWith(u'#'))
        return true;
    for (const char16_t* w : kLeadingWords) {
        if (line.startsWith(QStringView(w)))
            return true;
    }
    const QChar last = line.back();
    if (last == u':' || last == u',' || last == u'(' || last == u')' || last == u'[' || last == u']'
        || last == u'{' || last == u'}')
        return true;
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
    return code > 0 && code >= prose;
}

}  // namespace patch
