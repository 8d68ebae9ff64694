#pragma once
// The syntax colours of one file's rows, made on a worker.
//
// Each hunk side is coloured on its own (old: context and removed rows;
// new: context and added), from a fresh state of the definition chosen by
// the file's display path, else by its first line (syntax/firstline.h),
// since a hunk is a fragment and what lies between hunks is unknown. Two
// rules correct the fragments that start inside something
// (syntax/fragmentstart.h):
// - a side of a definition with "/*" "*/" comments whose first "*/" comes
//   before any "/*" starts inside a comment;
// - a Python side whose colouring ends inside a string, and whose text after
//   its first triple quote reads as code, started inside a string closed by
//   that quote: it is coloured again from inside one, and the second
//   colouring is kept when it ends outside a string.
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
#include <memory>
#include <vector>

namespace patch {

enum class ColouringEnd : std::uint8_t { Coloured, Plain, TooSlow, Stopped };

struct FragmentRules {
    bool commentStart = true;  // "*/" before "/*": inside a comment
    bool stringRestart = true;  // Python: coloured again from inside a string
};

struct Colouring {
    ColouringEnd end = ColouringEnd::Plain;
    QString definition;                        // the definition's name; empty: none
    std::shared_ptr<const RowStyles> styles;   // set when Coloured
    std::int64_t startNanoseconds = 0;         // the job's start: lock, choice, highlighter
    std::int64_t passNanoseconds = 0;          // the whole pass
    int sidesStartedInside = 0;                // sides the fragment rules started inside
};

inline constexpr std::int64_t kColouringBudgetMs = 1000;

Colouring colourRows(const std::shared_ptr<const FileRows>& rows, const QString& displayPath,
                     const std::atomic<bool>* cancel, std::int64_t budgetMs = kColouringBudgetMs,
                     FragmentRules rules = {});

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

}  // namespace patch
