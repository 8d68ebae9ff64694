#include "scan/hunkfold.h"

#include "scan/contentdigest.h"
#include "scan/fnv.h"
#include "scan/hunkheader.h"
#include "scan/linereader.h"
#include "scan/widebytes.h"

#include <QtGlobal>

#include <array>

namespace patch {

static_assert(PatchLineReader::kSlack >= kFoldReadAhead, "the shape test loads 16 bytes at a time");

namespace {
constexpr std::size_t kRound = 64;     // the longest indentation of one byte the tables below hold
constexpr std::size_t kBlock = 16;     // bytes the shape test looks at in one go
constexpr std::uint32_t kFullBlock = 0xFFFF;

constexpr std::uint64_t step(std::uint64_t h, unsigned char c) { return (h ^ c) * kFnvPrime; }

// Eight bytes a round, so that the loop costs one test per eight bytes; the
// chain itself stays one step per byte, as FNV-1a needs.
#define QUILLMERE_EIGHT_STEPS(STEP) STEP(0) STEP(1) STEP(2) STEP(3) STEP(4) STEP(5) STEP(6) STEP(7)

inline std::uint64_t hashOn(std::uint64_t h, const char* data, std::size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* end = p + size;
#define QUILLMERE_STEP(k) h = step(h, p[k]);
    for (; end - p >= 8; p += 8) {
        QUILLMERE_EIGHT_STEPS(QUILLMERE_STEP)
    }
#undef QUILLMERE_STEP
    for (; p < end; ++p)
        h = step(h, *p);
    return h;
}

// Two chains over the same bytes, one from each start: the loads are shared
// and the two multiplications of a byte run side by side.
inline void hashTwoOn(std::uint64_t& a, std::uint64_t& b, const char* data, std::size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* end = p + size;
    std::uint64_t x = a;
    std::uint64_t y = b;
#define QUILLMERE_STEP(k) x = step(x, p[k]); y = step(y, p[k]);
    for (; end - p >= 8; p += 8) {
        QUILLMERE_EIGHT_STEPS(QUILLMERE_STEP)
    }
#undef QUILLMERE_STEP
    for (; p < end; ++p) {
        x = step(x, *p);
        y = step(y, *p);
    }
    a = x;
    b = y;
}
#undef QUILLMERE_EIGHT_STEPS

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
    hashTwoOn(h.bare, h.squeezed, text + indent, size - indent);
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

// The shape test, inline in the fold.
Q_ALWAYS_INLINE LineShape shapeOf(const char* text, std::size_t size)
{
    // Sixteen bytes at a time, as far as the text goes: most texts take two
    // or three blocks. First the indentation, then the rest.
    LineShape shape;
    std::size_t at = 0;
    BlankBits b;
    std::uint32_t valid = 0;
    std::uint32_t nonBlank = 0;
    bool allSpaces = true;
    bool allTabs = true;
    for (;; at += kBlock) {
        if (at >= size) {
            // Blanks alone (or nothing): all of it is indentation.
            shape.indent = size;
            break;
        }
        const std::size_t left = size - at;
        valid = left >= kBlock ? kFullBlock : (std::uint32_t(1) << left) - 1;
        b = blankBits(text + at);
        nonBlank = valid & ~b.blanks;
        const std::uint32_t indentBits = nonBlank ? (std::uint32_t(1) << lowestSetBit(nonBlank)) - 1 : valid;
        allSpaces = allSpaces && (b.spaces & indentBits) == indentBits;
        allTabs = allTabs && (b.tabs & indentBits) == indentBits;
        if (nonBlank) {
            shape.indent = at + static_cast<std::size_t>(lowestSetBit(nonBlank));
            break;
        }
    }
    if (nonBlank) {
        // After the indentation: a tab, vertical tab or form feed, or a space
        // after a space, makes the text irregular.
        std::uint32_t past = valid & ~((std::uint32_t(1) << lowestSetBit(nonBlank)) - 1);
        std::uint32_t spaceBefore = 0;  // the byte before this block is a space
        for (;;) {
            const std::uint32_t spaces = b.spaces & valid;
            const std::uint32_t odd = (b.blanks & ~b.spaces) | (spaces & ((spaces << 1) | spaceBefore));
            if (odd & past)
                return {ShapeKind::Irregular, 0, '\0'};
            at += kBlock;
            if (at >= size)
                break;
            spaceBefore = spaces >> (kBlock - 1);
            const std::size_t left = size - at;
            valid = left >= kBlock ? kFullBlock : (std::uint32_t(1) << left) - 1;
            past = valid;
            b = blankBits(text + at);
        }
        if (text[size - 1] == ' ')
            return {ShapeKind::Irregular, 0, '\0'};
    }
    if (shape.indent > 0) {
        shape.kind = ShapeKind::Indented;
        if (shape.indent <= kRound)
            shape.indentByte = allSpaces ? ' ' : allTabs ? '\t' : '\0';
    }
    return shape;
}

// Stands for a no-newline marker in a digest.
constexpr std::uint64_t kNoNewlineMark = 0x5c204e6f206e6577ULL;  // "\ No new"

void markSide(LineDigest& d) { d.hash = (d.hash ^ kNoNewlineMark) * kFnvPrime; }
}  // namespace

LineShape lineShape(const char* text, std::size_t size) { return shapeOf(text, size); }

void foldHunkLine(HunkDigest& digest, const char* text, std::size_t size, bool oldSide, bool newSide)
{
    const bool hasCr = size > 0 && text[size - 1] == '\r';
    const std::size_t bare = hasCr ? size - 1 : size;
    const LineShape shape = shapeOf(text, bare);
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
    digest.signedLines = foldContentLine(digest.signedLines, raw, std::uint64_t(oldSide) | std::uint64_t(newSide) << 1);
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
    if (oldSide || newSide)
        digest.signedLines = foldContentNoNewline(digest.signedLines);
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
