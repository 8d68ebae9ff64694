#include "scan/hunkfold.h"

#include "scan/contentdigest.h"
#include "scan/fnv.h"
#include "scan/hunkheader.h"
#include "scan/linehash.h"
#include "scan/linereader.h"
#include "scan/widebytes.h"

#include <QVarLengthArray>
#include <QtGlobal>

namespace patch {

static_assert(PatchLineReader::kSlack >= kFoldReadAhead, "the shape test loads 16 bytes at a time");

namespace {
constexpr std::size_t kRound = 64;     // the longest indentation the shape names by its one byte
constexpr std::size_t kBlock = 16;     // bytes the shape test looks at in one go
constexpr std::uint32_t kFullBlock = 0xFFFF;

// The three hashes a hunk line folds (scan/linehash.h): of its text as
// written, without its carriage return, and squeezed.
struct TextHashes {
    std::uint64_t raw = 0;
    std::uint64_t bare = 0;
    std::uint64_t squeezed = 0;
    bool emitted = false;  // the squeezed text is not empty
};

// The hashes of a text the squeeze changes more than its indentation: its
// parts as for any text, and the squeezed text built and hashed whole.
Q_NEVER_INLINE TextHashes hashIrregular(const char* text, std::size_t bare, std::size_t end, bool hasCr)
{
    std::size_t lead = 0;
    while (lead < end && isSqueezeSpace(text[lead]))
        ++lead;
    const std::uint64_t rest = restHash(text + lead, end - lead);
    const std::uint64_t runs = indentRunsOf(text, lead);
    TextHashes h;
    h.bare = textHashOf(rest, runs, bare - end);
    h.raw = hasCr ? textHashOf(rest, runs, bare - end + 1) : h.bare;
    QVarLengthArray<char, 512> squeezed;
    bool pendingSpace = false;
    for (std::size_t i = lead; i < bare; ++i) {
        const char c = text[i];
        if (isSqueezeSpace(c)) {
            pendingSpace = !squeezed.isEmpty();
            continue;
        }
        if (pendingSpace) {
            squeezed.append(' ');
            pendingSpace = false;
        }
        squeezed.append(c);
    }
    h.squeezed = textHash(squeezed.constData(), static_cast<std::size_t>(squeezed.size()));
    h.emitted = !squeezed.isEmpty();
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
    // The carriage returns still at the end without the line's own: none
    // but in a text that ends in two. The indentation holds none of them.
    std::size_t end = bare;
    while (end > 0 && text[end - 1] == '\r')
        --end;
    Q_ASSERT(shape.indent <= end);
    TextHashes h;
    if (shape.kind == ShapeKind::Irregular) {
        h = hashIrregular(text, bare, end, hasCr);
    } else {
        // The squeezed text is the rest after the indentation (all of it
        // for a plain text), with the same carriage returns: one hash of
        // the rest serves all three.
        const std::size_t lead = shape.indent;
        const std::uint64_t rest = restHash(text + lead, end - lead);
        std::uint64_t runs = 0;
        if (shape.indentByte != '\0')
            runs = foldIndentRun(0, static_cast<unsigned char>(shape.indentByte), lead);
        else if (lead > 0)
            runs = indentRunsOf(text, lead);
        const std::size_t returns = bare - end;
        h.bare = textHashOf(rest, runs, returns);
        h.raw = hasCr ? textHashOf(rest, runs, returns + 1) : h.bare;
        h.squeezed = lead > 0 ? textHashOf(rest, 0, returns) : h.bare;
        h.emitted = lead < bare;
    }
    const std::uint64_t raw = h.raw;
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
