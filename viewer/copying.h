#pragma once
// Copying a file's path or its section of the patch to the clipboard. Each
// returns the message to show the user; empty: nothing to say.

#include "scan/records.h"

#include <QString>

#include <functional>

namespace patch {

class FileSession;
namespace ui {
class FileTree;
}

// The path the file is shown under; nothing is copied when it has none.
QString copyPathToClipboard(const DiffFile& file);
// The file's section of the patch at `patchPath`, read back in `encoding`.
QString copySectionToClipboard(const QString& patchPath, const ScanOutcome& outcome, const DiffFile& file,
                               const QString& encoding);
// Serves the tree's Copy path and Copy file section for the files of
// `session`'s patch at `patchPath`, handing each message to `said`.
void serveTreeCopies(ui::FileTree* tree, const FileSession* session, const QString& patchPath,
                     std::function<void(const QString&)> said);

}  // namespace patch
