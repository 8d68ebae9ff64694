#include "scan/hunkfold.h"

#include "scan/hunkheader.h"

namespace patch {

namespace {
constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

// Stands for a no-newline marker in a digest.
constexpr std::uint64_t kNoNewlineMark = 0x5c204e6f206e6577ULL;  // "\ No new"

inline std::uint64_t step(std::uint64_t h, unsigned char c) { return (h ^ c) * kFnvPrime; }

void markSide(LineDigest& d) { d.hash = (d.hash ^ kNoNewlineMark) * kFnvPrime; }
}  // namespace

void foldHunkLine(HunkDigest& digest, const char* text, std::size_t size, bool oldSide, bool newSide)
{
    const bool hasCr = size > 0 && text[size - 1] == '\r';
    const std::size_t bare = hasCr ? size - 1 : size;
    std::uint64_t cr = kFnvBasis;
    std::uint64_t squeezed = kFnvBasis;
    bool emitted = false;
    bool pendingSpace = false;
    for (std::size_t i = 0; i < bare; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        cr = step(cr, c);
        if (isSqueezeSpace(static_cast<char>(c))) {
            pendingSpace = emitted;
            continue;
        }
        if (pendingSpace) {
            squeezed = step(squeezed, ' ');
            pendingSpace = false;
        }
        squeezed = step(squeezed, c);
        emitted = true;
    }
    const std::uint64_t raw = hasCr ? step(cr, '\r') : cr;
    if (oldSide) {
        digest.rawOld.foldHash(raw);
        digest.crOld.foldHash(cr);
        if (emitted)
            digest.squeezedOld.foldHash(squeezed);
    }
    if (newSide) {
        digest.rawNew.foldHash(raw);
        digest.crNew.foldHash(cr);
        if (emitted)
            digest.squeezedNew.foldHash(squeezed);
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
