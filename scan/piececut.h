#pragma once
// Where a patch can be cut into pieces that are scanned apart: lines at which
// the scanner is in a known state whatever came before. The reasoning is
// beside the rule, in piececut.cpp.

#include <QByteArrayView>

#include <cstdint>

class QIODevice;

namespace patch {

// Fed the lines of a patch in order, from any line on, tells which of them
// are cut lines. It knows nothing of the lines before the first it is fed.
class CutProbe {
public:
    // `line` without its line feed; true when it is a cut line. `next` is
    // the line after it as far as it is known, empty when it is not.
    bool take(QByteArrayView line, QByteArrayView next = {});

private:
    // EmptyAfterHunk: only empty lines since a complete hunk.
    enum class Seen { Nothing, Header, HunkBody, HunkDone, EmptyAfterHunk };

    bool startHunk(QByteArrayView l);

    Seen m_seen = Seen::Nothing;
    std::int64_t m_oldLeft = 0;
    std::int64_t m_newLeft = 0;
    bool m_markerTaken = false;
    // The line before was blank and was seen: nothing is known before the first.
    bool m_afterBlank = false;
};

// The first cut line that begins at `from` or later and before `limit`;
// -1 when there is none. `device` is positioned at `from - 1` (from >= 1) and
// holds the patch's first `size` bytes. The probe sees the lines of a
// `coloured` patch stripped, as the scanner does (scan/ansistrip.h).
std::int64_t findCut(QIODevice* device, std::int64_t from, std::int64_t limit, std::int64_t size,
                     bool coloured = false);

}  // namespace patch
