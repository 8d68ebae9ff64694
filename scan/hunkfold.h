#pragma once
// Folding one hunk line into the digests of its hunk.

#include "scan/records.h"

#include <cstddef>

namespace patch {

// Bytes the shape test of the fold may load past the end of a line's text;
// the line reader keeps at least this many after every buffer. The line
// hash itself reads only inside the text.
inline constexpr std::size_t kFoldReadAhead = 63;

// What the whitespace squeeze does to a text: nothing (`Plain`), drops a
// leading run of blanks and nothing else (`Indented`), or more (`Irregular`).
enum class ShapeKind { Plain, Indented, Irregular };

struct LineShape {
    ShapeKind kind = ShapeKind::Plain;
    std::size_t indent = 0;  // with `Indented`: the run's length, the whole text when it is all blanks
    char indentByte = 0;     // with `Indented`: ' ' or '\t' when the run is that byte alone and at most 64 long, else 0
};

// Reads up to kFoldReadAhead bytes past `text + size`.
LineShape lineShape(const char* text, std::size_t size);

// Folds the text of a hunk line (its bytes after the sign, a trailing carriage
// return kept) into the digests of the sides it belongs to: as written,
// without the carriage return, and squeezed (when that leaves anything);
// and, with the sign the sides stand for, into the hunk's signed lines.
// Reads up to kFoldReadAhead bytes past `text + size`, so the text must lie
// in a buffer that has them, as the line reader's do.
void foldHunkLine(HunkDigest& digest, const char* text, std::size_t size, bool oldSide, bool newSide);

// Folds a no-newline marker into the digests of the sides its line belongs
// to (and into the signed lines when it follows a line), without counting
// a line: a file whose last line only gains or loses its line feed has
// changed.
void foldNoNewline(HunkDigest& digest, bool oldSide, bool newSide);

}  // namespace patch
