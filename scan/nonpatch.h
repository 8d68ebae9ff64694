#pragma once
// Forms that show changes but are no patch: a word diff (git --word-diff,
// its porcelain form, --color-words) and a git log --graph drawing. The scan
// reads them as no diff at all; these functions then look at the text again
// and name the form, so that the load fails with a sentence the user can act
// on instead of "This file does not contain a unified diff".
//
// They run only after a scan that found no diff, never on a patch that
// reads as one: a real patch that holds "[-" or "{+" in its lines is never
// refused for it.

#include "scan/records.h"

#include <QByteArrayView>

#include <cstdint>

class QIODevice;

namespace patch {

inline constexpr char kNoDiffMessage[] = "This file does not contain a unified diff";
inline constexpr char kNoHunkMessage[] = "No hunk in this patch could be read";
inline constexpr char kWordDiffMessage[] = "This is a word diff (git --word-diff), which cannot be shown as a patch";
inline constexpr char kGraphMessage[] = "This is a git log --graph drawing, which cannot be shown as a patch";

// How much of a patch is looked at again: the first hunks of a word diff or
// the first commit of a drawing lie well within it.
inline constexpr std::int64_t kNonPatchProbeBytes = 1024 * 1024;

// True when the scan's outcome holds no diff: it failed for finding no file
// or no readable hunk, or its hunks change no line (a word diff whose lines
// happen to begin with blanks reads as context).
bool readsAsNoDiff(const ScanOutcome& outcome);

// Fed the lines of a patch in order (each without its line feed, stripped
// of colours when the patch is coloured, and how many bytes of colour
// sequences it lost), tells the form they show once they show one.
class NonPatchProbe {
public:
    enum class Form { None, WordDiff, Graph };

    Form take(QByteArrayView line, std::int64_t colourBytes);
    Form form() const { return m_form; }

private:
    Form m_form = Form::None;
    bool m_inHunk = false;  // after a hunk header, before the next "diff " line
};

// When `outcome` reads as no diff and the first bytes of the patch show a
// word diff or a drawing, its message names the form. `device` holds the
// patch's `size` bytes and is seekable; it is read from the start again.
void nameNonPatchForm(ScanOutcome& outcome, QIODevice* device, std::int64_t size);

}  // namespace patch
