/*
 * Recognises mailbox separator lines and turns raw mail subjects into display text. For
 * separators, Words walks the line, isSeparatorDate checks the date word by word, separatorForm
 * tells the two forms apart and isMailSeparator adds the blank-line rule. For subjects,
 * decodeEncodedWords undoes the mail encoding first, and cleanSubject and isCoverLetterSubject
 * then look at the bracket in the collapsed text. No state is kept between calls.
 */
#include "scan/commitmeta.h"

#include <QStringDecoder>
#include <QStringList>

#include <cstring>

namespace patch {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigitByte(char c) { return c >= '0' && c <= '9'; }

// The words of a line after `from`, split at runs of blanks.
class Words {
public:
    Words(QByteArrayView line, qsizetype from) : m_line(line), m_pos(from) {}
    // Returns an empty view once the line is used up, so callers can ask for more words than there
    // are and test the result.
    QByteArrayView next()
    {
        while (m_pos < m_line.size() && isBlank(m_line[m_pos]))
            ++m_pos;
        const qsizetype start = m_pos;
        while (m_pos < m_line.size() && !isBlank(m_line[m_pos]))
            ++m_pos;
        return m_line.sliced(start, m_pos - start);
    }

private:
    QByteArrayView m_line;
    qsizetype m_pos;
};

template <std::size_t N>
bool isOneOf(QByteArrayView word, const char* const (&names)[N])
{
    for (const char* name : names) {
        if (word == QByteArrayView(name))
            return true;
    }
    return false;
}

bool allDigits(QByteArrayView word, qsizetype minSize, qsizetype maxSize)
{
    if (word.size() < minSize || word.size() > maxSize)
        return false;
    for (char c : word) {
        if (!isDigitByte(c))
            return false;
    }
    return true;
}

// "hh:mm:ss"; with `secondsOptional` also "hh:mm".
bool isClock(QByteArrayView w, bool secondsOptional)
{
    // The size tests come first in each case, so the indexing stays inside the word. Only the
    // shape is checked, not the ranges: 99:99:99 passes.
    const bool withSeconds = w.size() == 8 && w[5] == ':' && allDigits(w.sliced(6), 2, 2);
    const bool withoutSeconds = secondsOptional && w.size() == 5;
    return (withSeconds || withoutSeconds) && w[2] == ':' && allDigits(w.first(2), 2, 2) && allDigits(w.sliced(3, 2), 2, 2);
}

// "+0100", "-0800" or a named zone of capital letters ("UTC", "PST").
bool isZone(QByteArrayView w)
{
    if (w.size() == 5 && (w[0] == '+' || w[0] == '-'))
        return allDigits(w.sliced(1), 4, 4);
    if (w.isEmpty() || w.size() > 5)
        return false;
    for (char c : w) {
        if (c < 'A' || c > 'Z')
            return false;
    }
    return true;
}

// The asctime date of a separator from word `words` on: day and month
// names, the day of the month, the time and a four-digit year. `mbox`
// also takes a time zone before or after the year and a time without
// seconds, as mail programs write them.
bool isSeparatorDate(Words words, bool mbox)
{
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!isOneOf(words.next(), days) || !isOneOf(words.next(), months) || !allDigits(words.next(), 1, 2)
        || !isClock(words.next(), mbox))
        return false;
    QByteArrayView w = words.next();
    // For "10:00 +0100 2024" the zone is taken here and the year read next; for "10:00 2024 +0100"
    // the year passes first and the zone is taken after it.
    const bool zoneFirst = mbox && !allDigits(w, 4, 4) && isZone(w);
    if (zoneFirst)
        w = words.next();
    if (!allDigits(w, 4, 4))
        return false;
    w = words.next();
    if (mbox && !zoneFirst && isZone(w))
        w = words.next();
    return w.isEmpty();
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

QByteArray decodeQuotedPrintable(const QString& payload)
{
    QByteArray bytes;
    bytes.reserve(payload.size());
    for (qsizetype i = 0; i < payload.size(); ++i) {
        const QChar c = payload.at(i);
        if (c == QLatin1Char('_')) {
            bytes.append(' ');
        } else if (c == QLatin1Char('=') && i + 2 < payload.size() && hexValue(payload.at(i + 1)) >= 0
                   && hexValue(payload.at(i + 2)) >= 0) {
            // Two hex digits become one raw byte, so "=C3=A9" gives the bytes C3 and A9; the
            // charset turns them into characters later. An '=' without two hex digits after it is
            // kept as it stands.
            bytes.append(static_cast<char>(hexValue(payload.at(i + 1)) * 16 + hexValue(payload.at(i + 2))));
            i += 2;
        } else {
            bytes.append(static_cast<char>(c.unicode() & 0xFF));
        }
    }
    return bytes;
}

// One encoded word "=?charset?B|Q?payload?=": its decoded text, and in `tail`
// whatever follows its "?=" within the same word. False when it does not
// decode.
bool decodeEncodedWord(const QString& word, QString& decoded, QString& tail)
{
    if (!word.startsWith(QLatin1String("=?")))
        return false;
    const qsizetype charsetEnd = word.indexOf(QLatin1Char('?'), 2);
    if (charsetEnd < 0 || charsetEnd + 1 >= word.size())
        return false;
    // The search skips the encoding letter. For "=?UTF-8?Q?a=20b?=" the charset ends at 7, the
    // encoding at 9 and the payload at 15.
    const qsizetype encodingEnd = word.indexOf(QLatin1Char('?'), charsetEnd + 2);
    if (encodingEnd < 0)
        return false;
    // Starting one past the '?' keeps a payload such as "=20x" from being taken as the closing
    // "?=".
    const qsizetype payloadEnd = word.indexOf(QLatin1String("?="), encodingEnd + 1);
    if (payloadEnd < 0)
        return false;
    const QString charset = word.mid(2, charsetEnd - 2);
    const QChar encoding = word.at(charsetEnd + 1);
    const QString payload = word.mid(encodingEnd + 1, payloadEnd - encodingEnd - 1);
    QByteArray bytes;
    if (encoding == QLatin1Char('B') || encoding == QLatin1Char('b'))
        bytes = QByteArray::fromBase64(payload.toLatin1());
    else if (encoding == QLatin1Char('Q') || encoding == QLatin1Char('q'))
        bytes = decodeQuotedPrintable(payload);
    else
        return false;
    // Stateless makes a character cut off at the end of the payload an error instead of something
    // held back for a next call.
    QStringDecoder decoder(charset.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return false;
    QString text = decoder(bytes);
    if (decoder.hasError())
        return false;
    decoded = text;
    tail = word.mid(payloadEnd + 2);
    return true;
}

QString decodeEncodedWords(const QString& text)
{
    // Most subjects hold no encoded word at all; a series of thousands of
    // mails is cleaned on the GUI thread when the file tree is built.
    if (!text.contains(QLatin1String("=?")))
        return text;
    const QStringView view(text);
    QString out;
    out.reserve(text.size());
    bool afterDecodedWord = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (view.mid(i, 2) == QLatin1String("=?")) {
            // A candidate runs to the next white space and may start inside a word: in "(=?..."
            // the bracket has already been copied as plain text.
            qsizetype end = i;
            while (end < n && !text.at(end).isSpace())
                ++end;
            const QString word = text.mid(i, end - i);
            QString decoded;
            QString tail;
            if (decodeEncodedWord(word, decoded, tail)) {
                // Punctuation glued to the word ("?=:") is kept as plain
                // text, and white space after plain text is kept too.
                out += decoded;
                out += tail;
                afterDecodedWord = tail.isEmpty();
            } else {
                out += word;
                afterDecodedWord = false;
            }
            i = end;
            continue;
        }
        // "=?UTF-8?Q?a?= =?UTF-8?Q?b?=" becomes "ab", while "=?UTF-8?Q?a?= b" becomes "a b".
        if (afterDecodedWord && text.at(i).isSpace()) {
            qsizetype next = i;
            while (next < n && text.at(next).isSpace())
                ++next;
            if (view.mid(next, 2) != QLatin1String("=?"))
                out += view.mid(i, next - i);  // the run is kept, and looked at once
            i = next;  // white space between two encoded words is dropped
            continue;
        }
        const QChar c = text.at(i);
        out += c;
        if (!c.isSpace())
            afterDecodedWord = false;
        ++i;
    }
    return out;
}

}  // namespace

SeparatorForm separatorForm(QByteArrayView line, QByteArrayView* hash)
{
    // The size test guards both the compare and line[5]; a second blank after "From " leaves no
    // sender word at the place where it must stand.
    if (line.size() < 6 || std::memcmp(line.data(), "From ", 5) != 0 || isBlank(line[5]))
        return SeparatorForm::None;
    Words words(line, 5);
    const QByteArrayView word = words.next();
    bool hex = word.size() >= 7;
    for (qsizetype i = 0; hex && i < word.size(); ++i)
        hex = isHexDigit(word[i]);
    // Words is passed by value, so this try leaves the position at the date and the mbox try below
    // reads the same words again. A hex word with a zone in its date therefore still counts as
    // Mbox.
    if (hex && isSeparatorDate(words, false)) {
        if (hash)
            *hash = word;
        return SeparatorForm::Git;
    }
    return isSeparatorDate(words, true) ? SeparatorForm::Mbox : SeparatorForm::None;
}

bool isMailSeparator(QByteArrayView line, bool afterBlank, QByteArray* hash)
{
    // Stays empty for the mbox form, so a caller's hash is cleared then; when the result is false
    // it is not touched.
    QByteArrayView word;
    const SeparatorForm form = separatorForm(line, &word);
    if (form == SeparatorForm::None || (form == SeparatorForm::Mbox && !afterBlank))
        return false;
    if (hash)
        *hash = word.toByteArray();
    return true;
}

QString cleanSubject(const QString& subject)
{
    QString text = decodeEncodedWords(subject).simplified();
    // Position 6 must be ']' or white space, so "[PATCHED] x" keeps its bracket. "[PATCH 1/3] fix"
    // has its ']' at 10 and becomes "fix"; a first ']' at 40 or later is taken as text, not as the
    // end of a tag.
    if (text.startsWith(QLatin1String("[PATCH")) && text.size() > 6
        && (text.at(6) == QLatin1Char(']') || text.at(6).isSpace())) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close >= 0 && close < 40)
            text = text.mid(close + 1).trimmed();
    }
    return text;
}

bool isCoverLetterSubject(const QString& subject)
{
    const QString text = decodeEncodedWords(subject).simplified();
    if (!text.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    if (close < 0 || close >= 40)
        return false;
    const QString bracket = text.mid(1, close - 1);
    // Unlike in cleanSubject, PATCH may stand anywhere in the bracket and in either case, so "[RFC
    // PATCH 0/2]" matches.
    if (!bracket.contains(QLatin1String("PATCH"), Qt::CaseInsensitive))
        return false;
    const QStringList words = bracket.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        const qsizetype slash = word.indexOf(QLatin1Char('/'));
        // Both sides of the slash need at least one character, since the loops below would accept
        // an empty side.
        if (slash < 1 || slash + 1 >= word.size())
            continue;
        bool zeros = true;
        for (qsizetype i = 0; i < slash; ++i)
            zeros = zeros && word.at(i) == QLatin1Char('0');
        bool count = true;
        for (qsizetype i = slash + 1; i < word.size(); ++i)
            count = count && word.at(i).isDigit();
        // "00/12" passes and "1/3" fails on its first digit; words such as "v2" hold no slash and
        // were skipped.
        if (zeros && count)
            return true;
    }
    return false;
}

}  // namespace patch
