#include "viewer/copying.h"

#include "scan/labels.h"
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
    if (copy.copied)
        setClipboardText(copy.text);
    return copy.message;
}

}  // namespace patch
