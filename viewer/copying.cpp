/*
 * Puts a file's path or its section of the patch on the clipboard and hands back the message to
 * show. The tree's copy signals carry a file index, which is looked up in the session when the
 * signal arrives.
 */
#include "viewer/copying.h"

#include "filetree/filetree.h"
#include "scan/labels.h"
#include "viewer/filesession.h"
#include "viewer/sectioncopy.h"

#include <QClipboard>
#include <QGuiApplication>

namespace patch {

namespace {
void setClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}
}  // namespace

QString copyPathToClipboard(const DiffFile& file)
{
    const QString path = chosenPath(file);
    if (path.isEmpty())
        return {};
    setClipboardText(path);
    return QStringLiteral("Copied path");
}

QString copySectionToClipboard(const QString& patchPath, const ScanOutcome& outcome, const DiffFile& file,
                               const QString& encoding)
{
    const SectionCopy copy = copyOfSection(patchPath, outcome, file, encoding);
    // Without a copy the clipboard keeps what it held, but the message is still returned.
    if (copy.copied)
        setClipboardText(copy.text);
    return copy.message;
}

void serveTreeCopies(ui::FileTree* tree, const FileSession* session, const QString& patchPath,
                     std::function<void(const QString&)> said)
{
    // As context object the tree ends both connections when it goes; `session` is captured as a
    // bare pointer and must be valid whenever the tree emits.
    QObject::connect(tree, &ui::FileTree::copyPathRequested, tree, [session, said](int i) {
        if (const DiffFile* file = session->file(i))
            said(copyPathToClipboard(*file));
    });
    QObject::connect(tree, &ui::FileTree::copySectionRequested, tree, [session, patchPath, said](int i) {
        const DiffFile* file = session->file(i);
        if (file && session->outcome())
            said(copySectionToClipboard(patchPath, *session->outcome(), *file, session->encodingOf(i)));
    });
}

}  // namespace patch
