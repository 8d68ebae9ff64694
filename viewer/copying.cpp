// Copying a file's path or its section of the patch to the clipboard.
#include "viewer/quillmere.h"

#include "scan/labels.h"
#include "viewer/filesession.h"
#include "viewer/sectioncopy.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace patch;
using namespace patch::ui;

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

void Quillmere::copySection(int i)
{
    const DiffFile* file = m_session->file(i);
    if (!file)
        return;
    const SectionCopy copy = copyOfSection(contextPath(), *outcome(), *file, m_session->encodingOf(i));
    if (copy.copied)
        setClipboardText(copy.text);
    if (!copy.message.isEmpty())
        showMessage(copy.message);
}
