#pragma once
// The scanner's state machine, private to scan/: one class whose parts live
// in the scanner*.cpp files by what they do.
//   scanner.cpp          the main loop, the start checks and the entry points
//   scannerstates.cpp    the states outside hunks and the line tests they share
//   scannerhunks.cpp     hunk headers and hunk bodies
//   scannermail.cpp      mailbox separators, mail headers and commits
//   scannerverdicts.cpp  a finished file's verdicts and the end of the patch
//   scanneredges.cpp     the edges of a piece, for the scan on several threads
//   scannerforeign.cpp   lines of Breezy, fossil and diff -q that name a file by themselves

#include "scan/fileheader.h"
#include "scan/foreignlines.h"
#include "scan/hunkfold.h"
#include "scan/linereader.h"
#include "scan/pathstore.h"
#include "scan/records.h"
#include "scan/scanner.h"

#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

class QIODevice;

namespace patch {

inline constexpr char kScanIncomplete[] = "The patch could not be read completely";

// One scan of a patch, or of one piece of it: the state machine's state and
// the records it has built so far. Each state is a function of the line it
// is given, which answers what the main loop does next.
class Scanner {
public:
    // With `piece`, scans only that piece of the patch and reports to it
    // what the merge needs (scan/parallelscan.cpp); without, the whole patch.
    Scanner(QIODevice* device, std::int64_t size, const std::atomic<bool>* cancelFlag, ScanOptions options,
            PieceRange range = {}, ScanPiece* piece = nullptr)
        : m_device(device), m_size(size), m_cancelFlag(cancelFlag), m_options(options), m_range(range),
          m_stopAt(range.cut >= 0 ? range.cut : INT64_MAX), m_piece(piece)
    {
        m_file.trees = &m_out;
    }

    ScanOutcome run();
    ScanTally tally() const
    {
        return {m_headerLines, m_completedHunks, m_acceptedFiles, m_firstRefusal, m_plainGitFiles};
    }

private:
    enum class State { Preamble, MailHeader, FileHeader, BetweenHunks, HunkBody, SkipFile };
    // What a rule asks the main loop to do next.
    enum class Next { Read, Reexamine, Stop };

    bool startChecks(std::int64_t& start);
    Next apply(const PatchLineView& line, QByteArrayView l);
    Next preamble(const PatchLineView& line, QByteArrayView l);
    Next mailHeader(const PatchLineView& line, QByteArrayView l);
    Next fileHeader(const PatchLineView& line, QByteArrayView l);
    Next betweenHunks(const PatchLineView& line, QByteArrayView l);
    Next hunkBody(const PatchLineView& line, QByteArrayView l);
    Next skipFile(const PatchLineView& line, QByteArrayView l);

    // The next line without its carriage return; empty at the end.
    QByteArrayView lookahead();
    const char* refusal(QByteArrayView l);
    bool isFilePair(QByteArrayView l);
    bool isFileStart(QByteArrayView l);
    bool isMail(QByteArrayView l) const;

    // Shared transitions; each returns the rule's verdict.
    void openFirstFile(const PatchLineView& line, QByteArrayView l);
    Next refuse(const char* message);
    Next newMail(const PatchLineView& line, QByteArrayView l);
    Next onlyIn(const PatchLineView& line, QByteArrayView l, bool closeFile);
    Next binaryFilesLine(const PatchLineView& line, QByteArrayView l, bool closeFile);
    Next foreignLine(const PatchLineView& line, QByteArrayView l, ForeignLine kind, bool closeFile);
    void hunkStart(QByteArrayView l);
    void subprojectLine(QByteArrayView l);
    void completeHunk();

    void finishFile(std::int64_t end);
    void linkToCommit(DiffFile& file);
    void beginCommit(QByteArrayView l);
    void flushCommit();
    void keepLinkedCommit();
    void endOfPatch();
    bool pieceEdge(std::int64_t offset, bool firstLine);
    ScanEdge edge() const;
    void fail(const QString& message);
    void fail(const char* message) { fail(QString::fromLatin1(message)); }

    QIODevice* m_device;
    const std::int64_t m_size;
    const std::atomic<bool>* m_cancelFlag;
    const ScanOptions m_options;
    const PieceRange m_range;
    const std::int64_t m_stopAt;  // the cut line of a piece; no line starts this far in a whole scan
    ScanPiece* m_piece;
    PatchLineReader* m_reader = nullptr;
    ScanOutcome m_out;

    State m_state = State::Preamble;
    FileBuilder m_file;
    HunkDigest m_hunk;
    // The complete hunks of the open file; they go into its record with
    // exact capacity when the file is recorded.
    std::vector<HunkDigest> m_digests;
    PathStore m_paths;

    // The sides of the hunk line read last; a no-newline marker after it
    // belongs to them.
    bool m_lastOld = false;
    bool m_lastNew = false;

    bool m_haveCommit = false;
    CommitInfo m_commit;
    // The mail header that an indented line continues, if any.
    QString* m_continuation = nullptr;
    std::int64_t m_commitLine = -1;  // offset of the separator that began the open commit

    std::int32_t m_headerLines = 0;
    std::int32_t m_completedHunks = 0;
    std::int32_t m_acceptedFiles = 0;
    QString m_firstRefusal;
    std::int32_t m_plainGitFiles = 0;
};

}  // namespace patch
