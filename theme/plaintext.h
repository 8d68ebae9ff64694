#pragma once
// Outside text (subjects, authors, dates, paths, key lists) shown exactly as
// written, never as markup or mnemonics.

#include <QString>

namespace patch::ui {

// A tool-tip that shows `text` exactly: the toolkit renders any tool-tip
// that looks like markup ("a < b > c", "<b>x</b>") as rich text.
QString plainToolTip(const QString& text);
// The same text always as rich text: one paragraph that keeps its spaces
// and line breaks and wraps where the tool-tip is too narrow for it.
QString paragraphToolTip(const QString& text);

// A push-button label that shows `text` exactly: a single "&" would turn
// the next character into a mnemonic and steal its Alt key.
QString buttonLabel(const QString& text);

}  // namespace patch::ui
