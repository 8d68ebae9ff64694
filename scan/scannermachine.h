#pragma once
// The scanner's state machine, private to scan/: one class whose parts live
// in the scanner*.cpp files by what they do.
//   scanner.cpp          the main loop, the start checks and the entry points
//   scannerstates.cpp    the states outside hunks and the line tests they share
//   scannerhunks.cpp     hunk headers and hunk bodies
//   scannermail.cpp      mailbox separators, mail headers and commits
//   scannerlogs.cpp      commits of git, Mercurial and Breezy logs
//   scannermime.cpp      MIME headers, multipart delimiters and encoded parts
//                        (whose decoded lines scan/partlines.h hands out)
//   scannerverdicts.cpp  a finished file's verdicts and the end of the patch
//   scanneredges.cpp     the edges of a piece, for the scan on several threads
//   scannerforeign.cpp   lines of Breezy, fossil and diff -q that name a file by themselves

#include "scan/ansistrip.h"
#include "scan/fileheader.h"
#include "scan/foreignlines.h"
#include "scan/hunkfold.h"
#include "scan/linereader.h"
#include "scan/mimestate.h"
#include "scan/pathstore.h"
#include "scan/records.h"
#include "scan/scanpiece.h"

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
    enum class State {
        Preamble,
        MailHeader,
        FileHeader,
        BetweenHunks,
        HunkBody,
        SkipFile,
        // A commit of a log (scannerlogs.cpp): its header lines, then its
        // message, indented or (Mercurial) up to the first file.
        GitLogHeader,
        HgHeader,
        BrzHeader,
        IndentedMessage,
        HgMessage,
        // A MIME part's header after a delimiter line; a part that holds no
        // text; HunkBody inside a multipart, where each line is first tested
        // for a delimiter (scannermime.cpp).
        PartHeader,
        PartSkip,
        PartHunkBody,
    };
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
    Next gitLogHeader(const PatchLineView& line, QByteArrayView l);
    Next hgHeader(const PatchLineView& line, QByteArrayView l);
    Next brzHeader(const PatchLineView& line, QByteArrayView l);
    Next indentedMessage(const PatchLineView& line, QByteArrayView l);
    Next hgMessage(const PatchLineView& line, QByteArrayView l);

    // The next line without its carriage return; empty at the end.
    QByteArrayView lookahead();
    // A line read ahead as the rules see it: stripped of colours in a
    // coloured patch, into a buffer of its own apart from the current line's.
    QByteArrayView aheadBytes(const PatchLineView& next)
    {
        return Q_UNLIKELY(m_coloured) ? m_aheadStripper.strip(next.bytes()) : next.bytes();
    }
    const char* refusal(QByteArrayView l);
    bool isFilePair(QByteArrayView l);
    bool isFileStart(QByteArrayView l);
    // A mailbox separator where the line may stand one (at the start or
    // after a blank line, or git's own form anywhere); never among the
    // decoded lines of an encoded part.
    bool isMail(const PatchLineView& line, QByteArrayView l) const;
    // A mailbox separator, also where isMail is false (inside an encoded part).
    bool isSeparatorLine(QByteArrayView l, bool afterBlank) const;
    bool isLogStart(QByteArrayView l);
    bool endsLogHeader(const PatchLineView& line, QByteArrayView l);
    void noteBlankLine(const PatchLineView& line)
    {
        m_afterBlankLine = line.end();
    }
    bool startsAsMail(const PatchLineView& line, QByteArrayView l) const;

    // Shared transitions; each returns the rule's verdict.
    void openFirstFile(const PatchLineView& line, QByteArrayView l);
    Next refuse(const char* message);
    Next newMail(const PatchLineView& line, QByteArrayView l);
    Next newLogCommit(const PatchLineView& line, QByteArrayView l);
    Next leaveLog();
    // A line of `hg email`'s export header in a mail's body; its "# Node ID
    // <hash>" names the mail's commit when nothing else did.
    bool hgMailHeaderLine(QByteArrayView l);
    void extendMessage(const PatchLineView& line, QByteArrayView text);
    Next mailLine(const PatchLineView& line, QByteArrayView l);
    Next mailBody(const PatchLineView& line, QByteArrayView l);
    bool mailHeaderLine(QByteArrayView l);
    void beginMailBody();
    void endMessage(std::int64_t at);
    void signatureLine(std::int64_t offset);
    Next onlyIn(const PatchLineView& line, QByteArrayView l, bool closeFile);
    // An entry a sentence of the patch names: "?", the sentence as its path
    // and its note.
    static DiffFile sentenceEntry(const QString& sentence);
    // Records an entry that is complete at once, linked to the open commit.
    void addEntry(DiffFile&& entry);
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

    // MIME (scan/scannermime.cpp).
    void beginMailMime();
    bool mimeMailHeaderLine(const PatchLineView& line, QByteArrayView l, Next& next);
    bool takeMimeField(QByteArrayView l);
    void flushMimeField();
    bool isDelimiter(QByteArrayView l, qsizetype& level, bool& closing) const;
    // `afterBlank`: the raw line before this one was blank.
    bool messageMayMove() const;
    void beginPartMessage();
    void damagedPartEntry(std::int64_t rawStart, std::int64_t rawEnd);
    bool endsEncodedPart(QByteArrayView raw, bool afterBlank) const;
    Next delimiterLine(const PatchLineView& line, qsizetype level, bool closing);
    Next partHeader(const PatchLineView& line, QByteArrayView l);
    Next partSkip(const PatchLineView& line, QByteArrayView l);
    Next readEncodedPart(const PatchLineView& line, bool holdsMessage);
    void setPartEnd(std::int64_t end, bool holdsMessage);
    void endMime();
    void recordMimePart(DiffFile& file) const;
    // A piece that meets MIME leaves the patch to the one-thread scan.
    bool markOneThread();
    // The next line and taking it, from the decoded part while one is read.
    const PatchLineView* peekLine();
    const PatchLineView* takeLine();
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
    std::int64_t m_firstLine = 0;  // past a byte-order mark
    ScanOutcome m_out;

    // A coloured patch (scan/ansistrip.h): decided by the start checks, or
    // by the planner for a later piece; each line is stripped before the
    // rules, its offset still the raw line's.
    bool m_coloured = false;
    ColourStripper m_lineStripper;
    ColourStripper m_aheadStripper;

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

    // The offset of the line after the last blank one, or of the first line
    // scanned: an mbox separator other than git's counts only there. A piece
    // begins at a cut line, which is a separator by either rule
    // (scan/piececut.cpp). Only blank lines write it, so hunk lines with
    // text pay nothing for it.
    std::int64_t m_afterBlankLine = 0;

    bool m_haveCommit = false;
    CommitInfo m_commit;
    // Where the open mail is read: its header block, then its body, whose
    // first lines may repeat From:, Subject: and Date: (git's in-body
    // headers) before the message begins.
    bool m_inMailBody = false;
    // The open commit is a mail's: the log headers quoted in it (hg email
    // sends `hg export` output) begin no commit of their own.
    bool m_mailCommit = false;
    bool m_messagePending = false;
    // Mercurial's export header in the open mail's body (hgMailHeaderLine).
    enum class HgMailHeader : std::uint8_t { None, Open, Closed };
    HgMailHeader m_hgHeader = HgMailHeader::None;
    // The mail header that an indented line continues, if any.
    QString* m_continuation = nullptr;
    std::int64_t m_commitLine = -1;  // offset of the separator that began the open commit

    MimeScan m_mime;
    PartLines* m_partLines = nullptr;  // the encoded part being read, if any

    std::int32_t m_headerLines = 0;
    std::int32_t m_completedHunks = 0;
    std::int32_t m_acceptedFiles = 0;
    QString m_firstRefusal;
    std::int32_t m_plainGitFiles = 0;
};

}  // namespace patch
