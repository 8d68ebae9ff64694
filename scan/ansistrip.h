#pragma once
// The colour sequences that `git --color=always` (and `--color-words`)
// wraps lines in: ESC '[' parameters 'm', the terminal's select-graphic-
// rendition. A coloured patch is read as the same patch without them. The
// decision is made once per patch, on its first bytes, so that a plain
// patch pays nothing on its lines; a coloured one has every line stripped
// into a scratch buffer before the scanner's rules or the rows see it.

#include "scan/linereader.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <memory>

class QIODevice;

namespace patch {

// How many of a patch's first bytes decide whether it is coloured. Git
// colours the first line of every commit and every "diff --git" line, so
// one of them lies in these bytes unless a very long message or stat comes
// first.
inline constexpr std::int64_t kColourHeadBytes = 256 * 1024;

// The length of the colour sequence that begins at data[0], or 0 when none
// does there: ESC '[', digits, ';' or ':', then 'm'.
std::size_t colourSequenceLength(const char* data, std::size_t size);

// True when a line of `head` begins with colour sequences and then reads
// as a line of a diff (a header, hunk or commit line, or a --graph column).
// A hunk line of a plain patch begins with its sign and a header line with
// its keyword, and a message line that begins with colours reads as no diff
// line, so a plain patch that holds escapes in its text is not taken for a
// coloured one.
bool isColouredHead(QByteArrayView head);

// The decision for a patch read from `device`, positioned at its first
// byte (before a byte-order mark), which is left where it is: the head is
// read whole, however short the device's reads, and given back. Every
// reader of the patch decides here, on the same bytes, so that the scan,
// its pieces and the rows read alike.
bool isColouredPatch(QIODevice* device, std::int64_t size);

// `text` without its colour sequences, for a whole section at once (a copy
// of it); other escapes stay.
QByteArray withoutColourSequences(QByteArrayView text);

// Strips the colour sequences of one line at a time into a buffer of its own.
// A line without an escape comes back as it is, without a copy. A stripped
// line is followed by PatchLineReader::kSlack readable bytes, as a line in
// the reader's buffer is.
class ColourStripper {
public:
    // `line` without its colour sequences; valid until the next call.
    QByteArrayView strip(QByteArrayView line);
    // The same line with its bytes stripped: the offset (a byte offset in
    // the patch) and missingNewline stay, data and length are the stripped
    // bytes'. Valid until the next call.
    PatchLineView strip(const PatchLineView& line);

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_capacity = 0;
};

}  // namespace patch
