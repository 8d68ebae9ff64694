#pragma once
// Folding one hunk line into the digests of its hunk.

#include "scan/records.h"

#include <cstddef>

namespace patch {

// Folds the text of a hunk line (its bytes after the sign, a trailing carriage
// return kept) into the digests of the sides it belongs to: as written,
// without the carriage return, and squeezed (when that leaves anything). The
// three hashes come from one walk over the bytes.
void foldHunkLine(HunkDigest& digest, const char* text, std::size_t size, bool oldSide, bool newSide);

// Folds a no-newline marker into the digests of the sides its line belongs
// to, without counting a line: a file whose last line only gains or loses
// its line feed has changed.
void foldNoNewline(HunkDigest& digest, bool oldSide, bool newSide);

}  // namespace patch
