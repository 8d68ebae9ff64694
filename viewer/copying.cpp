// Copying selections, hunks, paths and file sections to the clipboard.
#include "viewer/quillmere.h"

#include "diffview/difflistview.h"
#include "materialize/sectionfile.h"
#include "scan/ansistrip.h"
#include "scan/encoding.h"
#include "materialize/filerows.h"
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

QString Quillmere::formatRow(int i, bool withPrefix) const
{
    const DiffRow* shown = m_model ? m_model->diffRow(i) : nullptr;
    if (!shown)
        return {};
    const DiffRow& row = *shown;
    if (!withPrefix)
        return row.text;
    return rowSign(row.kind) + row.text;
}

QByteArray Quillmere::selectedRowsText(bool withPrefixes) const
{
    if (!currentFileRecord() || !m_model || !m_diffList->selectionModel())
        return {};
    QList<int> rows;
    for (const QModelIndex& idx : m_diffList->selectionModel()->selectedIndexes())
        rows.append(idx.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList parts;
    for (int r : rows) {
        const DisplayRow* shown = m_model->rowAt(r);
        if (!shown)
            continue;
        const DisplayRow& d = *shown;
        if (d.kind == DisplayRowKind::HunkHeader || d.kind == DisplayRowKind::Fold) {
            parts.append(d.label);
        } else if (m_view.split()) {
            if (d.leftRow < 0 && d.rightRow < 0)
                parts.append(QString());
            else if (d.leftRow < 0)
                parts.append(formatRow(d.rightRow, withPrefixes));
            else if (d.rightRow < 0)
                parts.append(formatRow(d.leftRow, withPrefixes));
            else
                parts.append(formatRow(d.leftRow, withPrefixes) + QLatin1Char('\t') + formatRow(d.rightRow, withPrefixes));
        } else {
            const int i = d.leftRow >= 0 ? d.leftRow : d.rightRow;
            parts.append(i >= 0 ? formatRow(i, withPrefixes) : QString());
        }
    }
    return parts.join(QLatin1Char('\n')).toUtf8();
}

void Quillmere::setClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void Quillmere::copyCommand()
{
    if (m_diffList && m_diffList->selectionModel() && m_diffList->selectionModel()->hasSelection()) {
        setClipboardText(QString::fromUtf8(selectedRowsText(false)));
        showMessage(QStringLiteral("Copied selection"));
        return;
    }
    const DiffFile* file = currentFileRecord();
    const QString path = file ? chosenPath(*file) : QString();
    if (!path.isEmpty()) {
        setClipboardText(path);
        showMessage(QStringLiteral("Copied path"));
    }
}

void Quillmere::copyWithPrefixes()
{
    const QByteArray text = selectedRowsText(true);
    if (text.isEmpty())
        return;
    setClipboardText(QString::fromUtf8(text));
    showMessage(QStringLiteral("Copied with diff prefixes"));
}

void Quillmere::copyHunk()
{
    if (!currentFileRecord() || !m_model || !m_diffList)
        return;
    const QModelIndex cur = m_diffList->currentIndex();
    const DiffHunk* hunk = cur.isValid() ? m_model->hunk(m_model->hunkAt(cur.row())) : nullptr;
    if (!hunk)
        return;
    QStringList lines{hunk->headerText};
    for (int i = hunk->firstRow; i < hunk->endRow && m_model->diffRow(i); ++i) {
        QString line = formatRow(i, true);
        if (m_model->diffRow(i)->noNewlineAtEnd)
            line += QStringLiteral("\n\\ No newline at end of file");
        lines.append(line);
    }
    setClipboardText(lines.join(QLatin1Char('\n')));
    showMessage(QStringLiteral("Copied hunk"));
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
