// Copying a file's path or its section of the patch to the clipboard.
#include "viewer/quillmere.h"

#include "materialize/sectionfile.h"
#include "scan/ansistrip.h"
#include "scan/encoding.h"
#include "scan/labels.h"
#include "viewer/filesession.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>

using namespace patch;
using namespace patch::ui;

namespace {
constexpr qint64 kSectionCopyLimit = 4 * 1024 * 1024;
}

void Quillmere::setClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void Quillmere::copyPath(int i)
{
    const DiffFile* file = m_session->file(i);
    if (!file)
        return;
    const QString path = chosenPath(*file);
    if (path.isEmpty())
        return;
    setClipboardText(path);
    showMessage(QStringLiteral("Copied path"));
}

QByteArray Quillmere::readSection(const DiffFile& file, QString* error, bool* truncated) const
{
    *truncated = false;
    const QString path = contextPath();
    if (path.isEmpty())
        return {};
    OpenedSection section;
    switch (openSection(path, outcome()->patchSize, outcome()->modifiedMs, sectionPlaceOf(file), section)) {
    case SectionOpen::Opened:
        break;
    case SectionOpen::Changed:
        *error = QString::fromLatin1(kFileChangedMessage);
        return {};
    case SectionOpen::Unopenable:
    case SectionOpen::Unseekable:
        *error = QStringLiteral("The file could not be read");
        return {};
    }
    const qint64 length = std::max<qint64>(0, file.sectionEnd - file.sectionStart);
    const qint64 n = std::min(length, kSectionCopyLimit);
    *truncated = n < length;
    QByteArray bytes(n, Qt::Uninitialized);
    qint64 got = 0;
    while (got < n) {
        const qint64 r = section.device()->read(bytes.data() + got, n - got);
        if (r <= 0)
            break;
        got += r;
    }
    // A short read is a failure, never a partial copy reported as complete.
    if (got != n) {
        *error = QStringLiteral("The file could not be read");
        return {};
    }
    // A coloured patch's section is copied as it reads, without its colours.
    return outcome()->coloured ? withoutColourSequences(bytes) : bytes;
}

void Quillmere::copySection(int i)
{
    if (!m_session->file(i))
        return;
    const DiffFile& file = *m_session->file(i);
    QString error;
    bool truncated = false;
    const QByteArray bytes = readSection(file, &error, &truncated);
    if (!error.isEmpty()) {
        showMessage(error);
        return;
    }
    if (bytes.isEmpty())
        return;
    const QString known = m_session->encodingOf(i);
    const QString declared = file.mimePart().charset;
    const QString encoding = !known.isEmpty() ? known : !declared.isEmpty() ? declared : detectEncoding(bytes);
    setClipboardText(decodeText(bytes, encoding));
    showMessage(truncated ? QStringLiteral("Copied the first 4 MB of the file section")
                          : QStringLiteral("Copied file section"));
}
