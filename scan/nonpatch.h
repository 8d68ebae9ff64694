#pragma once
// Forms that show changes but are no patch: a word diff (git --word-diff,
// its porcelain form, --color-words) and a git log --graph drawing. The scan
// reads them as no diff at all; these functions then look at the text again
// and name the form, so that the load fails with a sentence the user can act
// on instead of "This file does not contain a unified diff".
//
// They run only after a scan that found no diff, or cut a file short, never
// on a patch that reads whole: a real patch that holds "[-" or "{+" in its
// lines is never refused for it.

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
// of colours when the patch is coloured, with how many bytes of colour
// sequences it lost), notes what they show of the two forms.
//
// A word diff shows where a hunk ends before its counts: the line that
// ends it, and the lines after it until the next hunk, file or commit, are
// the word diff's own (git --word-diff's "[-x-]" or "{+y+}", the "~" of its
// porcelain form, the colours of --color-words on a line without a sign).
// A real patch whose hunk lines hold "[-" keeps them inside complete hunks,
// where they are never looked at.
class NonPatchProbe {
public:
    void take(QByteArrayView line, std::int64_t colourBytes);
    bool sawWordDiff() const { return m_wordDiff; }
    bool sawGraph() const { return m_graph; }

private:
    enum class Seen { Outside, InHunk, Broken };

    void startHunk(QByteArrayView l);

    Seen m_seen = Seen::Outside;
    std::int64_t m_oldLeft = 0;
    std::int64_t m_newLeft = 0;
    bool m_wordDiff = false;
    bool m_graph = false;
};

// Names the form of a patch that is none: a drawing, when `outcome` reads
// as no diff; a word diff, when it reads as no diff or a file of it was cut
// short (git --word-diff=porcelain's lines of one token can fill a small
// hunk). The outcome then fails with the form's sentence. Only the first
// kNonPatchProbeBytes are looked at; `device` holds the patch's `size`
// bytes and is seekable, and is read from the start again.
void nameNonPatchForm(ScanOutcome& outcome, QIODevice* device, std::int64_t size);

}  // namespace patch
