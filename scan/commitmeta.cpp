/*
 * Recognises the line that opens a mail in a patch series, and turns a raw mail subject into
 * readable text. The two entry points are independent. cleanSubject decodes first, then collapses
 * white space and strips the patch tag last, so a tag inside an encoded word is found too. An
 * encoded word that cannot be decoded stays in the text as it stands.
 */
#include "scan/commitmeta.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cstring>

namespace patch {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Compiled on first use and shared afterwards. The pattern is anchored at both ends, so "Mon Sep
// 17 00:00:00 2001" matches but the same date followed by a time zone does not.
const QRegularExpression& separatorDate()
{
    static const QRegularExpression re = [] {
        QRegularExpression r(QStringLiteral(
            "^(Mon|Tue|Wed|Thu|Fri|Sat|Sun)\\s+(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)"
            "\\s+\\d{1,2}\\s+\\d{2}:\\d{2}:\\d{2}\\s+\\d{4}$"));
        r.optimize();
        return r;
    }();
    return re;
}

// Returns -1 for anything but a hex digit, which keeps it apart from the digit 0.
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

// Undoes the Q encoding into raw bytes; the charset is applied by the caller. "a_b=C3=A9" gives "a
// b" followed by the bytes C3 and A9. An "=" without two hex digits behind it is kept literally.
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
            bytes.append(static_cast<char>(hexValue(payload.at(i + 1)) * 16 + hexValue(payload.at(i + 2))));
            // Together with the loop's own step this passes all three characters of "=4A", which
            // gave 4 * 16 + 10 = 74, the letter J.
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
    const qsizetype encodingEnd = word.indexOf(QLatin1Char('?'), charsetEnd + 2);
    if (encodingEnd < 0)
        return false;
    // The search starts behind the separator because a payload may begin with "=": in
    // "=?utf-8?Q?=41?=" the "?" at 9 and the "=" at 10 would otherwise pass for the end mark,
    // which is at 13.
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
    QStringDecoder decoder(charset.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return false;
    QString text = decoder(bytes);
    // Bytes that are invalid in the named charset reject the whole word, so the caller shows its
    // raw form instead of a partly garbled one.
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
            qsizetype end = i;
            // A candidate runs up to the next white space, so an encoded word with a raw space in
            // its payload is cut short, fails to decode and stays as written.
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

bool isMailSeparator(const QByteArray& line, QByteArray* hash)
{
    if (!line.startsWith("From "))
        return false;
    const qsizetype space = line.indexOf(' ', 5);
    // The hash starts at 5, behind "From ", and needs at least seven digits: in "From 1a2b3c4 Mon
    // ..." the space is at 12, and 12 - 5 = 7 just passes.
    if (space < 0 || space - 5 < 7)
        return false;
    for (qsizetype i = 5; i < space; ++i) {
        if (!isHexDigit(line.at(i)))
            return false;
    }
    // Trimming also removes a trailing carriage return, which would keep the anchored date pattern
    // from matching.
    const QString rest = QString::fromLatin1(line.constData() + space + 1, line.size() - space - 1).trimmed();
    if (!separatorDate().match(rest).hasMatch())
        return false;
    // `hash` may be null, and it is written only when the whole line has passed.
    if (hash)
        *hash = line.mid(5, space - 5);
    return true;
}

QString cleanSubject(const QString& subject)
{
    QString text = decodeEncodedWords(subject).simplified();
    // The character at 6 decides whether the tag is a whole word: "[PATCH]" and "[PATCH 2/3]"
    // qualify, "[PATCHES]" does not.
    if (text.startsWith(QLatin1String("[PATCH")) && text.size() > 6
        && (text.at(6) == QLatin1Char(']') || text.at(6).isSpace())) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        // In "[PATCH 2/3] Fix" the bracket is at 10 and "Fix" remains. With no bracket before
        // position 40 the subject is left whole.
        if (close >= 0 && close < 40)
            text = text.mid(close + 1).trimmed();
    }
    return text;
}

}  // namespace patch
