#pragma once
// The test a walk that assumes UTF-8 makes of every line it takes, shared
// by the rows job's walk and the search's: the first line is looked at for
// a byte-order mark (which settles the section as UTF-8 and ends the test),
// and until a line is found that is not UTF-8 each line that is not ASCII
// is checked, the first one's offset kept for detection to start from.

#include "scan/encoding.h"
#include "scan/linereader.h"

#include <cstdint>

namespace patch {

struct Utf8LineTest {
    explicit Utf8LineTest(bool assumeUtf8) : testing(assumeUtf8), checkMark(assumeUtf8) {}

    // Returns true when `line`, the section's first, opens with the mark.
    bool see(const PatchLineView& line)
    {
        bool marked = false;
        lineAscii = isAscii(line.data, line.length);
        if (checkMark) {
            checkMark = false;
            if (startsWithUtf8Bom(line.data, line.length)) {
                testing = false;
                marked = true;
            }
        }
        if (testing && !lineAscii) {
            if (firstNonAscii < 0)
                firstNonAscii = line.offset;
            if (!line.bytes().isValidUtf8()) {
                notUtf8 = true;
                testing = false;
            }
        }
        return marked;
    }

    bool testing;              // lines are tested as they are taken
    bool checkMark;            // the next line taken is the section's first
    bool notUtf8 = false;
    bool lineAscii = false;    // the line taken last holds only ASCII
    std::int64_t firstNonAscii = -1;
};

}  // namespace patch
