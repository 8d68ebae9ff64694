#pragma once
// The syntax colours of one file's rows, made on a worker.
//
// Each hunk side is coloured on its own (old: context and removed rows;
// new: context and added), from a fresh state of the definition chosen by
// the file's display path, else by its first line (syntax/firstline.h),
// since a hunk is a fragment and what lies between hunks is unknown. Where
// the text shows that the fragment starts inside something opened above
// it, the side starts from the state a line that opens it leaves
// (syntax/fragmentstart.h):
// - the C family ("/*" "*/" comments): a side whose first "*/" comes
//   before any "/*", or that goes on with a star comment (" * text") or
//   with prose, starts inside a comment ("/**" when it holds documentation
//   tags); one whose first line ends in a backslash, inside a directive;
// - JSON: inside the brackets its unmatched closers close, or an object
//   when it holds members;
// - the shell: a side whose first ";;" or "esac" comes before any "case"
//   starts inside a case, one whose "}" line comes before any "{" inside a
//   function;
// - Markdown: a side that does not start at the file's first line starts
//   past the document's start (after an empty line); one whose first "-->"
//   comes before any "<!--", inside an HTML comment;
// - Python: inside the brackets its unmatched closers close, or some
//   brackets when a line begins with a string item; prose without a triple
//   quote, inside a docstring. A side whose colouring ends inside a string
//   opened by its first triple quote, where the text after that quote
//   reads as code or the text before it does not, is coloured again from
//   inside a string that the quote closes, and that colouring is kept when
//   it ends outside a string.
// Measured against colouring whole files (bench/syntax_bench accuracy).
//
// Contract: `colourRows` runs on any thread and takes the syntax library's
// lock for its whole pass (syntax/library.h). It reads `rows` only. It polls
// `cancel` at every line: once it is set the pass ends and delivers nothing
// (Stopped). A pass that runs longer than `budgetMs` ends too (TooSlow): the
// file stays plain. Files without text rows, cut at the row limits, or of
// no known language stay plain (Plain).

#include "materialize/rowstyles.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringView>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace patch {

enum class ColouringEnd : std::uint8_t { Coloured, Plain, TooSlow, Stopped };

// The fragment rules above, for measuring what they bring.
struct FragmentRules {
    bool blocks = true;  // the C family's, JSON's, the shell's and Markdown's
    bool python = true;  // Python's
};

struct Colouring {
    ColouringEnd end = ColouringEnd::Plain;
    QString definition;                        // the definition's name; empty: none
    std::shared_ptr<const RowStyles> styles;   // set when Coloured
    std::int64_t startNanoseconds = 0;         // the job's start: lock, choice, highlighter
    std::int64_t passNanoseconds = 0;          // the whole pass
    int sidesStartedInside = 0;                // sides the fragment rules started inside
    int earlyDeliveries = 0;                   // onInView calls: 0 or 1
};

inline constexpr std::int64_t kColouringBudgetMs = 1000;

// The hunks a pane shows, by index in FileRows::hunks, both included.
struct HunksInView {
    int first = 0;
    int last = 0;
};

// Files of fewer rows are coloured in one delivery: their whole pass takes
// about as long as a frame (some 2 µs a row).
inline constexpr qsizetype kEarlyDeliveryRows = 8000;

// With `onInView` set, a file of kEarlyDeliveryRows rows or more and two
// hunks or more has the hunks of `inView` (clamped to its hunks) coloured
// first and handed to onInView on the pass's thread, the other hunks plain;
// each such hunk is coloured as the whole pass colours it, and the whole
// comes back as the result. A pass stopped (or too slow) before they are
// coloured calls onInView never; after, the result still ends Stopped (or
// TooSlow) and brings no styles.
Colouring colourRows(const std::shared_ptr<const FileRows>& rows, const QString& displayPath,
                     const std::atomic<bool>* cancel, std::int64_t budgetMs = kColouringBudgetMs,
                     FragmentRules rules = {}, HunksInView inView = {},
                     const std::function<void(std::shared_ptr<const RowStyles>)>& onInView = {});

// The name of the definition for `displayPath`, else for `firstLine`; empty
// when neither names one.
QString definitionNameFor(const QString& displayPath, QStringView firstLine = {});

// Every line's spans, each line coloured from the state the line before left:
// what a whole file looks like, to compare fragments with. Line i's spans are
// spans[starts[i] .. starts[i + 1]). Empty when `definition` is unknown.
struct TextStyles {
    std::vector<std::uint32_t> starts;
    std::vector<StyleSpan> spans;
};
TextStyles colourWholeText(const QString& definition, const QList<QString>& lines);

// How long the process's first use of the library took to read the
// definitions' index, in nanoseconds; 0 before that.
std::int64_t definitionsLoadNanoseconds();

// The text colour the library's default light (dark) theme gives each
// style, for a palette to start from. Read once, with the definitions'
// index: after the first use anywhere it never waits for a pass, so the
// GUI thread may ask.
std::array<QRgb, kSyntaxStyleCount> rawSyntaxColours(bool dark);
// Whether rawSyntaxColours answers without loading the definitions (which
// waits for a running pass): the GUI thread asks only then.
bool rawSyntaxColoursReady();

}  // namespace patch
