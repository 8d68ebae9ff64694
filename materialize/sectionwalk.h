#pragma once
// The walk that builds a section's rows, private to materialize/; its
// members are in sectionwalk.cpp. materializeFile (materializer.cpp) runs
// it, and runs it again in a detected encoding when a section is not UTF-8.

#include "materialize/filerows.h"
#include "materialize/inlinediff.h"
#include "materialize/materializer.h"
#include "materialize/rowtext.h"
#include "materialize/utf8linetest.h"
#include "scan/ansistrip.h"
#include "scan/contentdigest.h"
#include "scan/hunkheader.h"
#include "scan/linereader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

class QIODevice;

namespace patch {

// Empties the rows, hunks and widths of `file`.
void clearMaterialized(FileRows& file);

// One walk over a section: the outer walk between hunks, and a hunk walk for
// each "@@ " header. A failure stops it and leaves the file without rows.
//
// A walk in a known encoding decodes with it. A walk that assumes UTF-8
// tests every line it takes as it goes, through to the section's end even
// when the rows stop earlier, so that one pass both detects and decodes: it
// settles the file's encoding as "UTF-8", or as "UTF-8 BOM" when the first
// line opens with the mark, and stops at the first line that is not UTF-8,
// which leaves the section to be detected and walked again.
class SectionWalk {
public:
    enum class Decoding { AssumeUtf8, Known };

    SectionWalk(QIODevice* device, std::int64_t start, std::int64_t length, FileRows& file,
                const std::atomic<bool>* cancelFlag, Decoding decoding, bool coloured)
        : m_reader(device, length, start), m_coloured(coloured), m_file(file), m_cancelFlag(cancelFlag),
          m_decoder(file.encoding), m_test(decoding == Decoding::AssumeUtf8),
          m_collectTexts(file.noTextChanges || file.lineEndingOnly || file.whitespaceOnly)
    {
    }

    MaterializeResult run();
    // A line was not UTF-8: the walk's result is void and the section's
    // encoding must be detected, from the first line that is not ASCII.
    bool needsDetection() const { return m_test.notUtf8; }
    std::int64_t firstNonAscii() const { return m_test.firstNonAscii; }

private:
    enum class HunkEnd { Next, Stop, Cancelled, TooLarge, NotUtf8 };
    // What one line of a hunk asks of the hunk walk.
    enum class HunkLine { Read, End, Cancelled, NotUtf8 };
    // The open hunk: its record, the lines each side still declares, the
    // next line numbers, the row built last and why the hunk ended.
    struct OpenHunk {
        DiffHunk hunk;
        std::int64_t oldRemaining = 0;
        std::int64_t newRemaining = 0;
        std::int64_t nextOld = 0;
        std::int64_t nextNew = 0;
        std::int32_t lastRow = -1;
        bool hunkOk = true;
        bool tooLarge = false;
    };

    bool cancelRequested() const { return m_cancelFlag && m_cancelFlag->load(); }
    MaterializeResult walk();
    const PatchLineView* take();
    // The pending line as take() will hand it out; null at the end.
    const PatchLineView* peek();
    HunkEnd walkHunk(const char* data, qsizetype size);
    OpenHunk openHunk(const HunkHeader& header, const char* data, qsizetype size);
    HunkLine hunkLine(OpenHunk& open);
    void appendRow(OpenHunk& open, char sign, QString text, const char* body, qsizetype textSize, bool ascii);
    HunkEnd closeHunk(OpenHunk& open);
    void reserveRows(std::int64_t oldCount, std::int64_t newCount);
    void queuePair(char sign, std::int32_t row);
    void flushPairs();
    void noteInvisibleChange(std::int32_t removed, std::int32_t added);
    void verifyVerdicts();
    void fail(const char* message);
    MaterializeResult cancelled();

    PatchLineReader m_reader;
    // The lines of a coloured patch are stripped as they are taken or
    // peeked, each into a buffer of its own (scan/ansistrip.h); offsets stay
    // the raw lines'.
    const bool m_coloured;
    ColourStripper m_takenStripper;
    ColourStripper m_peekedStripper;
    PatchLineView m_takenPlain;
    PatchLineView m_peekedPlain;
    FileRows& m_file;
    const std::atomic<bool>* m_cancelFlag;
    RowTextDecoder m_decoder;
    InlineBudget m_budget;
    MaterializeResult m_result;
    Utf8LineTest m_test;
    bool m_collectTexts;
    bool m_stopped = false;
    bool m_sawHunk = false;
    bool m_inProperties = false;
    std::int64_t m_changedRows = 0;
    std::int64_t m_textBytes = 0;
    // The current change block: removed rows, then the added rows after them.
    std::vector<std::int32_t> m_pendingRemoved;
    std::vector<std::int32_t> m_pendingAdded;
    // Of the current block's rows, those whose line ended in a carriage
    // return, ascending.
    std::vector<std::int32_t> m_carriageReturns;
    QList<QByteArray> m_oldTexts;
    QList<QByteArray> m_newTexts;
    // The rows' signs and texts as the scan folded them.
    ContentDigestBuilder m_digest;
};

}  // namespace patch
