#pragma once
// The view options of the stats bar's "…" menu as the pane shows them:
// syntax colours on and off (the "SyntaxColours" setting, its entry, the
// settings file read again), trimmed context and wrapping; and the colours
// of the shown file joined to the pane as they arrive.

#include "diffview/syntaxcolours.h"

#include <QString>

#include <functional>

namespace patch {
class FileSession;
}

namespace patch::ui {

class DiffPane;
class StatsBar;

// The pane shows the setting now, and again whenever the entry is chosen
// or the file is read again; the connections end with either widget.
void serveSyntaxSwitch(StatsBar* bar, DiffPane* pane);

// The menu's "Trim context" and "Wrap long lines" entries: stored, then
// `refresh` shows the rows again; wrap asked for a file that may not wrap
// is refused with a sentence for `say`, and nothing is stored.
void serveTrimAndWrap(StatsBar* bar, DiffPane* pane, std::function<void()> refresh,
                      std::function<void(const QString&)> say);

// The palette painted in the theme `dark` says: from the syntax library's
// theme once its definitions are loaded (the first colouring pass loads
// them), the pane's own default colours before.
SyntaxColours syntaxPaletteNow(bool dark);

// The colours the session makes for the shown file's rows reach the pane
// as they arrive (`currentFile` names the file shown, `dark` the theme),
// with the library's palette; the connection ends with either object.
void serveSyntaxColours(FileSession* session, DiffPane* pane, std::function<int()> currentFile,
                        std::function<bool()> dark);

}  // namespace patch::ui
