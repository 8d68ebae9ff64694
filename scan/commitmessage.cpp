#include "scan/commitmessage.h"

#include "scan/bytes.h"
#include "scan/encoding.h"
#include "scan/partdevice.h"
#include "scan/readexactly.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <memory>

namespace patch {

namespace {

// ">From ", ">>From " …: a line an mbox writer quoted.
bool isQuotedFrom(QByteArrayView l)
{
    qsizetype i = 0;
    while (i < l.size() && l[i] == '>')
        ++i;
    return i > 0 && startsWithText(l.sliced(i), "From ");
}

QByteArrayView withoutIndent(QByteArrayView l, int indent)
{
    qsizetype i = 0;
    while (i < indent && i < l.size() && (l[i] == ' ' || l[i] == '\t'))
        ++i;
    return l.sliced(i);
}

}  // namespace

void endCommitMessage(CommitMessage& message, std::int64_t at)
{
    if (message.start < 0 || message.end >= 0)
        return;
    const std::int64_t end = std::max(at, message.start);
    message.cut = end - message.start > kMaxCommitMessage;
    message.end = message.cut ? message.start + kMaxCommitMessage : end;
}

namespace {

// The message's bytes as the scan read them: from the patch, or decoded
// from the mail part it lies in.
QByteArray messageBytes(QIODevice* device, const CommitMessage& message)
{
    std::unique_ptr<DecodedPartDevice> decoded;
    QIODevice* source = device;
    if (message.part.isEncoded()) {
        decoded = std::make_unique<DecodedPartDevice>(device, message.part);
        source = decoded.get();
    }
    if (!source->seek(message.start))
        return QByteArray();
    const std::int64_t length = std::min(message.end - message.start, kMaxCommitMessage);
    QByteArray bytes;
    readExactly(source, length, bytes);
    return bytes;
}

}  // namespace

QString commitMessageText(QIODevice* device, const CommitMessage& message)
{
    if (!device || message.start < 0 || message.end <= message.start)
        return QString();
    QByteArray raw = messageBytes(device, message);
    if (raw.isEmpty())
        return QString();
    // A message cut at the limit ends with its last whole line: a line cut
    // short could end inside a character and spoil the whole decoding.
    if (message.cut)
        raw.truncate(raw.lastIndexOf('\n') + 1);
    QByteArray text;
    text.reserve(raw.size());
    qsizetype pos = 0;
    while (pos < raw.size()) {
        qsizetype lf = raw.indexOf('\n', pos);
        if (lf < 0)
            lf = raw.size();
        QByteArrayView l = withoutIndent(withoutCr(QByteArrayView(raw).sliced(pos, lf - pos)), message.indent);
        if (message.fromQuoted && isQuotedFrom(l))
            l = l.sliced(1);
        text.append(l.data(), l.size());
        text.append('\n');
        pos = lf + 1;
    }
    // Blank lines around the text: the mail's blank line before the
    // diffstat's "---", a log's blank line before the diff.
    qsizetype begin = 0;
    while (begin < text.size() && (text[begin] == '\n' || text[begin] == ' ' || text[begin] == '\t')) {
        const qsizetype lf = text.indexOf('\n', begin);
        if (lf < 0 || QByteArrayView(text).sliced(begin, lf - begin).trimmed().size() > 0)
            break;
        begin = lf + 1;
    }
    qsizetype end = text.size();
    while (end > begin && (text[end - 1] == '\n' || text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    // A part's declared charset decodes it; otherwise it is detected.
    const QByteArray kept = text.mid(begin, end - begin);
    return message.part.charset.isEmpty() ? decodeDetected(kept) : decodeText(kept, message.part.charset);
}

}  // namespace patch
