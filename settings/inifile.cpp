#include "settings/inifile.h"

#include <QList>

namespace patch {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray trimmedBlanks(const QByteArray& s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && isBlank(s[from]))
        ++from;
    while (to > from && isBlank(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Section and key names as the settings layer reads them: "%XX" and "%UXXXX"
// stand for one character, a "%" before anything else is dropped, and "\"
// separates nested names.
QString unescapedName(const QByteArray& raw)
{
    QString out;
    qsizetype i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\\') {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c != '%' || i + 1 == raw.size()) {
            out += QLatin1Char(c);
            ++i;
            continue;
        }
        const bool wide = raw[i + 1] == 'U';
        const qsizetype first = wide ? i + 2 : i + 1;
        const qsizetype digits = wide ? 4 : 2;
        int code = first + digits <= raw.size() ? 0 : -1;
        for (qsizetype d = 0; code >= 0 && d < digits; ++d) {
            const int v = hexValue(raw[first + d]);
            code = v < 0 ? -1 : code * 16 + v;
        }
        if (code < 0) {
            out += QLatin1Char(raw[i + 1]);
            i += 2;
            continue;
        }
        out += QChar(static_cast<char16_t>(code));
        i = first + digits;
    }
    return out;
}

// One logical line: a physical line plus the lines a trailing backslash
// continues it onto.
struct IniLine {
    qsizetype start = 0;
    qsizetype textEnd = 0;  // before the final line ending
    qsizetype end = 0;      // after it
};

qsizetype trailingBackslashes(const QByteArray& content, qsizetype from, qsizetype to)
{
    qsizetype n = 0;
    while (to - n > from && content[to - n - 1] == '\\')
        ++n;
    return n;
}

// Where the physical line from `pos` ends: the settings layer ends a line at
// "\n", "\r\n" or a lone "\r". -1 for the last line without an ending.
qsizetype lineEnding(const QByteArray& content, qsizetype pos)
{
    for (qsizetype i = pos; i < content.size(); ++i)
        if (content[i] == '\n' || content[i] == '\r')
            return i;
    return -1;
}

qsizetype afterLineEnding(const QByteArray& content, qsizetype at)
{
    return content[at] == '\r' && at + 1 < content.size() && content[at + 1] == '\n' ? at + 2 : at + 1;
}

QList<IniLine> splitLines(const QByteArray& content)
{
    QList<IniLine> lines;
    qsizetype pos = 0;
    while (pos < content.size()) {
        IniLine line;
        line.start = pos;
        for (;;) {
            const qsizetype at = lineEnding(content, pos);
            line.textEnd = at < 0 ? content.size() : at;
            line.end = at < 0 ? content.size() : afterLineEnding(content, at);
            pos = line.end;
            const bool continues = trailingBackslashes(content, line.start, line.textEnd) % 2 == 1;
            if (!continues || at < 0)
                break;
        }
        lines.append(line);
    }
    return lines;
}

// Where a value that starts at `from` ends: before the blanks ahead of a ";"
// outside quotes, which opens a comment the line keeps; else at the end.
qsizetype valueEnd(const QByteArray& text, qsizetype from)
{
    bool quoted = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == ';' && !quoted) {
            while (i > from && isBlank(text[i - 1]))
                --i;
            return i;
        }
    }
    return text.size();
}

enum class LineKind { Blank, Comment, Section, Entry, Other };

LineKind kindOf(const QByteArray& text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i == text.size())
        return LineKind::Blank;
    if (text[i] == ';')
        return LineKind::Comment;
    if (text[i] == '[')
        return LineKind::Section;
    return text.indexOf('=') >= 0 ? LineKind::Entry : LineKind::Other;
}

// The group a section header opens; empty for the top level and for a
// header without its closing bracket.
QString sectionGroup(const QByteArray& text)
{
    const qsizetype open = text.indexOf('[');
    const qsizetype close = text.indexOf(']', open + 1);
    if (close < 0)
        return QString();
    const QByteArray raw = trimmedBlanks(text.mid(open + 1, close - open - 1));
    if (raw.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    return unescapedName(raw);
}

QByteArray sectionHeaderFor(const QString& group)
{
    // A plain [General] section holds top-level keys; the group of that name
    // is written with a leading "%".
    const QByteArray name = group.toUtf8();
    return "[" + (name.compare("general", Qt::CaseInsensitive) == 0 ? "%" + name : name) + "]";
}

}  // namespace

QByteArray withIniValue(const QByteArray& content, const QString& group, const QByteArray& key,
                        const QByteArray& value)
{
    // A byte-order mark belongs to the file, not to its first line.
    static const QByteArray kByteOrderMark("\xEF\xBB\xBF");
    if (content.startsWith(kByteOrderMark))
        return kByteOrderMark + withIniValue(content.mid(kByteOrderMark.size()), group, key, value);

    const qsizetype firstEnding = lineEnding(content, 0);
    const QByteArray eol = firstEnding < 0
        ? QByteArray("\n")
        : content.mid(firstEnding, afterLineEnding(content, firstEnding) - firstEnding);
    const QString keyName = QString::fromUtf8(key);

    QByteArray out;
    out.reserve(content.size() + key.size() + value.size() + 16);
    bool inGroup = false;
    bool replaced = false;
    qsizetype insertAt = -1;  // end of the last content line of the group's first section
    bool insertNeedsEol = false;
    bool firstSectionSeen = false;

    const QList<IniLine> lines = splitLines(content);
    for (const IniLine& line : lines) {
        const QByteArray text = content.mid(line.start, line.textEnd - line.start);
        const LineKind kind = kindOf(text);
        if (kind == LineKind::Section) {
            const bool wasInFirst = inGroup && !firstSectionSeen;
            if (wasInFirst)
                firstSectionSeen = true;
            inGroup = sectionGroup(text) == group;
            if (inGroup && !firstSectionSeen) {
                insertAt = out.size() + (line.end - line.start);
                insertNeedsEol = line.end == line.textEnd;
            }
        }
        if (inGroup && kind == LineKind::Entry) {
            const qsizetype eq = text.indexOf('=');
            if (unescapedName(trimmedBlanks(text.left(eq))) == keyName) {
                qsizetype valueStart = eq + 1;
                while (valueStart < text.size() && isBlank(text[valueStart]))
                    ++valueStart;
                out += text.left(valueStart);
                out += value;
                out += text.mid(valueEnd(text, valueStart));
                out += content.mid(line.textEnd, line.end - line.textEnd);
                replaced = true;
                if (!firstSectionSeen) {
                    insertAt = out.size();
                    insertNeedsEol = line.end == line.textEnd;
                }
                continue;
            }
        }
        out += content.mid(line.start, line.end - line.start);
        if (inGroup && !firstSectionSeen && (kind == LineKind::Entry || kind == LineKind::Other)) {
            insertAt = out.size();
            insertNeedsEol = line.end == line.textEnd;
        }
    }
    if (replaced)
        return out;

    const QByteArray entry = key + "=" + value + eol;
    if (insertAt >= 0) {
        out.insert(insertAt, insertNeedsEol ? eol + entry : entry);
        return out;
    }
    if (!out.isEmpty() && !out.endsWith('\n'))
        out += eol;
    if (!out.isEmpty())
        out += eol;
    out += sectionHeaderFor(group) + eol + entry;
    return out;
}

}  // namespace patch
