#include "scan/hunkfold.h"

#include "scan/fnv.h"
#include "scan/hunkheader.h"
#include "scan/linereader.h"
#include "scan/widebytes.h"

#include <array>

namespace patch {

static_assert(PatchLineReader::kSlack >= kFoldReadAhead, "the shape test loads 64 bytes at a time");

namespace {
constexpr std::size_t kRound = 64;  // bytes the shape test looks at in one go

constexpr std::uint64_t step(std::uint64_t h, unsigned char c) { return (h ^ c) * kFnvPrime; }

inline std::uint64_t hashOn(std::uint64_t h, const char* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        h = step(h, static_cast<unsigned char>(data[i]));
    return h;
}

// The hashes of 0 to 64 copies of one byte: indentation by spaces or tabs
// alone costs no loop.
constexpr std::array<std::uint64_t, kRound + 1> runHashes(unsigned char c)
{
    std::array<std::uint64_t, kRound + 1> t{};
    t[0] = kFnvBasis;
    for (std::size_t k = 1; k <= kRound; ++k)
        t[k] = step(t[k - 1], c);
    return t;
}
constexpr std::array<std::uint64_t, kRound + 1> kSpaceRuns = runHashes(' ');
constexpr std::array<std::uint64_t, kRound + 1> kTabRuns = runHashes('\t');

// The hashes of a text as written (without its carriage return) and squeezed.
struct TextHashes {
    std::uint64_t bare = kFnvBasis;
    std::uint64_t squeezed = kFnvBasis;
    bool emitted = false;  // the squeezed text is not empty
};

// Both hashes of a text that squeezes to its part after the indentation:
// the indentation's hash, then two chains side by side over the rest.
TextHashes hashIndented(const char* text, std::size_t size, const LineShape& shape)
{
    TextHashes h;
    const std::size_t indent = shape.indent;
    if (shape.indentByte == ' ' && indent <= kRound)
        h.bare = kSpaceRuns[indent];
    else if (shape.indentByte == '\t' && indent <= kRound)
        h.bare = kTabRuns[indent];
    else
        h.bare = hashOn(kFnvBasis, text, indent);
    for (std::size_t i = indent; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        h.bare = step(h.bare, c);
        h.squeezed = step(h.squeezed, c);
    }
    h.emitted = indent < size;
    return h;
}

// Any other text: the squeeze byte by byte beside the plain hash.
TextHashes hashIrregular(const char* text, std::size_t size)
{
    TextHashes h;
    bool pendingSpace = false;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        h.bare = step(h.bare, c);
        if (isSqueezeSpace(static_cast<char>(c))) {
            pendingSpace = h.emitted;
            continue;
        }
        if (pendingSpace) {
            h.squeezed = step(h.squeezed, ' ');
            pendingSpace = false;
        }
        h.squeezed = step(h.squeezed, c);
        h.emitted = true;
    }
    return h;
}

// The byte an indentation of `bits` consists of, when it is one byte alone.
char uniformIndent(std::uint64_t bits, const BlankBits64& b)
{
    if ((b.spaces & bits) == bits)
        return ' ';
    return (b.tabs & bits) == bits ? '\t' : '\0';
}

// Stands for a no-newline marker in a digest.
constexpr std::uint64_t kNoNewlineMark = 0x5c204e6f206e6577ULL;  // "\ No new"

void markSide(LineDigest& d) { d.hash = (d.hash ^ kNoNewlineMark) * kFnvPrime; }
}  // namespace

LineShape lineShape(const char* text, std::size_t size)
{
    // Most lines fit one round, which takes no branch per block of 16 bytes.
    LineShape shape;
    bool inIndent = true;
    char indentByte = 0;
    std::uint64_t spaceBefore = 0;  // the byte before this round is a space
    for (std::size_t at = 0; at < size; at += kRound) {
        const std::size_t left = size - at;
        const std::uint64_t valid = left >= kRound ? ~std::uint64_t(0) : (std::uint64_t(1) << left) - 1;
        const BlankBits64 b = blankBits64(text + at);
        const std::uint64_t spaces = b.spaces & valid;
        const std::uint64_t blanks = b.blanks & valid;
        std::uint64_t past = valid;  // the bytes after the indentation
        if (inIndent) {
            const std::uint64_t nonBlank = valid & ~blanks;
            if (!nonBlank) {
                shape.indent += left >= kRound ? kRound : left;
                indentByte = at == 0 ? uniformIndent(valid, b) : '\0';
                continue;
            }
            const int first = lowestSetBit(nonBlank);
            shape.indent = at + static_cast<std::size_t>(first);
            inIndent = false;
            past &= ~std::uint64_t(0) << first;
            // An indentation that ends where a round begins was judged by that round.
            if (at == 0)
                indentByte = uniformIndent(valid & ~past, b);
            else if (first != 0 || at != kRound)
                indentByte = '\0';
        }
        // A tab, vertical tab or form feed, or a space after a space.
        const std::uint64_t odd = (blanks & ~spaces) | (spaces & ((spaces << 1) | spaceBefore));
        if (odd & past)
            return {ShapeKind::Irregular, 0, '\0'};
        spaceBefore = spaces >> 63;
    }
    if (!inIndent && text[size - 1] == ' ')
        shape.kind = ShapeKind::Irregular;
    else if (shape.indent > 0)
        shape.kind = ShapeKind::Indented;
    if (shape.kind == ShapeKind::Indented)
        shape.indentByte = indentByte;
    else
        shape.indent = 0;
    return shape;
}

void foldHunkLine(HunkDigest& digest, const char* text, std::size_t size, bool oldSide, bool newSide)
{
    const bool hasCr = size > 0 && text[size - 1] == '\r';
    const std::size_t bare = hasCr ? size - 1 : size;
    const LineShape shape = lineShape(text, bare);
    TextHashes h;
    switch (shape.kind) {
    case ShapeKind::Plain:
        // Most lines: the squeezed text is the text itself.
        h.bare = hashOn(kFnvBasis, text, bare);
        h.squeezed = h.bare;
        h.emitted = bare > 0;
        break;
    case ShapeKind::Indented:
        h = hashIndented(text, bare, shape);
        break;
    case ShapeKind::Irregular:
        h = hashIrregular(text, bare);
        break;
    }
    const std::uint64_t raw = hasCr ? step(h.bare, '\r') : h.bare;
    if (oldSide) {
        digest.rawOld.foldHash(raw);
        digest.crOld.foldHash(h.bare);
        if (h.emitted)
            digest.squeezedOld.foldHash(h.squeezed);
    }
    if (newSide) {
        digest.rawNew.foldHash(raw);
        digest.crNew.foldHash(h.bare);
        if (h.emitted)
            digest.squeezedNew.foldHash(h.squeezed);
    }
}

void foldNoNewline(HunkDigest& digest, bool oldSide, bool newSide)
{
    if (oldSide) {
        markSide(digest.rawOld);
        markSide(digest.crOld);
        markSide(digest.squeezedOld);
    }
    if (newSide) {
        markSide(digest.rawNew);
        markSide(digest.crNew);
        markSide(digest.squeezedNew);
    }
}

}  // namespace patch
