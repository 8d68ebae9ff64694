#include "syntax/colouring.h"

#include "syntax/firstline.h"
#include "syntax/fragmentstart.h"
#include "syntax/library.h"
#include "syntax/sidespans.h"

#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/State>
#include <KSyntaxHighlighting/Theme>

#include <algorithm>
#include <chrono>

namespace patch {

namespace ksh = KSyntaxHighlighting;

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nanosecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

// A job's own highlighter: it turns the formats of one line at a time into
// that line's spans.
class SpanHighlighter final : public ksh::AbstractHighlighter {
public:
    explicit SpanHighlighter(const ksh::Definition& definition) { setDefinition(definition); }

    // Colours `text` from `from`; its spans go to the end of `out` (none
    // when out is null). Returns the state after the line.
    ksh::State colour(QStringView text, const ksh::State& from, std::vector<StyleSpan>* out)
    {
        m_out = out;
        m_lineBegin = out ? out->size() : 0;
        ksh::State next = highlightLine(text, from);
        m_out = nullptr;
        return next;
    }

    // The state `from` leaves is inside something (a string, a comment):
    // an identifier coloured from there is not Normal text.
    bool isInside(const ksh::State& from)
    {
        std::vector<StyleSpan> probe;
        colour(u"x", from, &probe);
        return !probe.empty() && probe.front().start == 0;
    }

protected:
    void applyFormat(int offset, int length, const ksh::Format& format) override
    {
        if (!m_out || !format.isValid())
            return;
        appendStyleSpan(*m_out, m_lineBegin, offset, length, styleOf(format.textStyle()));
    }

private:
    std::vector<StyleSpan>* m_out = nullptr;
    std::size_t m_lineBegin = 0;
};

// The lines of one hunk side, coloured: line i's spans are
// spans[starts[i] .. starts[i + 1]).
struct SideColours {
    std::vector<std::int32_t> rows;  // the rows of the side, ascending
    QList<QStringView> lines;
    bool atTop = false;  // its first line is its file's first
    std::vector<std::uint32_t> starts;
    std::vector<StyleSpan> spans;
};

enum class PassState : std::uint8_t { Going, Stopped, TooSlow };

class Pass {
public:
    Pass(SpanHighlighter& highlighter, const std::atomic<bool>* cancel, Clock::time_point start, std::int64_t budgetMs)
        : m_highlighter(highlighter), m_cancel(cancel), m_deadline(start + std::chrono::milliseconds(budgetMs))
    {
    }

    PassState state() const { return m_state; }

    // Colours `side` from `from`, replacing what it held; returns the state
    // its last line leaves.
    ksh::State colour(SideColours& side, const ksh::State& from)
    {
        side.spans.clear();
        side.starts.assign(1, 0);
        ksh::State state = from;
        for (QStringView line : side.lines) {
            if (!checkGoing())
                return state;
            state = m_highlighter.colour(line, state, &side.spans);
            side.starts.push_back(static_cast<std::uint32_t>(side.spans.size()));
        }
        return state;
    }

private:
    bool checkGoing()
    {
        if (m_state != PassState::Going)
            return false;
        if (m_cancel && m_cancel->load(std::memory_order_relaxed)) {
            m_state = PassState::Stopped;
            return false;
        }
        // The clock is read every few lines: a line costs about a
        // microsecond, a reading of the clock a few tens of nanoseconds.
        if ((++m_lines & 31) == 0 && Clock::now() > m_deadline) {
            m_state = PassState::TooSlow;
            return false;
        }
        return true;
    }

    SpanHighlighter& m_highlighter;
    const std::atomic<bool>* m_cancel;
    Clock::time_point m_deadline;
    std::uint32_t m_lines = 0;
    PassState m_state = PassState::Going;
};

struct Language {
    QString blockOpen;  // "/*" for the C-like definitions; empty: no such rule
    QString blockClose;
    bool preprocessor = false;  // the C family's directives, with their continued lines
    bool python = false;
    bool json = false;
    bool markdown = false;  // the start of a document is a context of its own
    bool shell = false;
};

Language languageOf(const ksh::Definition& definition)
{
    Language language;
    const QPair<QString, QString> block = definition.multiLineCommentMarker();
    if (block.first == QLatin1String("/*") && block.second == QLatin1String("*/")) {
        language.blockOpen = block.first;
        language.blockClose = block.second;
    }
    const QString name = definition.name();
    language.preprocessor = name == QLatin1String("C") || name == QLatin1String("C++")
        || name == QLatin1String("ISO C++") || name == QLatin1String("Objective-C")
        || name == QLatin1String("Objective-C++");
    language.python = name == QLatin1String("Python");
    language.json = name == QLatin1String("JSON");
    language.markdown = name == QLatin1String("Markdown");
    language.shell = name == QLatin1String("Bash") || name == QLatin1String("Zsh");
    return language;
}

// Colours one side with the fragment rules; returns whether it was started
// inside something.
bool colourSide(Pass& pass, SpanHighlighter& highlighter, const Language& language, FragmentRules rules,
                SideColours& side)
{
    if (rules.blocks && !language.blockOpen.isEmpty()
        && (closesBeforeOpening(side.lines, language.blockOpen, language.blockClose)
            || continuesStarComment(side.lines) || startsAsProse(side.lines))) {
        // Documentation tags are coloured only inside "/**".
        const QString open = holdsDocumentationTags(side.lines) ? language.blockOpen + u'*' : language.blockOpen;
        pass.colour(side, highlighter.colour(open, ksh::State(), nullptr));
        return true;
    }
    if (rules.blocks && language.preprocessor && continuesDirective(side.lines)) {
        pass.colour(side, highlighter.colour(u"#define x \\", ksh::State(), nullptr));
        return true;
    }
    // A JSON fragment is inside the objects and arrays its unmatched
    // brackets close, or inside an object when it holds members.
    if (rules.blocks && language.json) {
        QString openers = openersBefore(side.lines);
        if (openers.isEmpty() && holdsMembers(side.lines))
            openers = QStringLiteral("{");
        if (!openers.isEmpty()) {
            pass.colour(side, highlighter.colour(openers, ksh::State(), nullptr));
            return true;
        }
    }
    // A shell fragment inside a function or a case above it.
    if (rules.blocks && language.shell) {
        const bool function = closesBraceFirst(side.lines);
        const bool inCase = endsCaseFirst(side.lines);
        if (function || inCase) {
            ksh::State from;
            if (function)
                from = highlighter.colour(u"f() {", from, nullptr);
            if (inCase) {
                from = highlighter.colour(u"case x in", from, nullptr);
                // Inside a branch unless the side begins with a pattern.
                if (!beginsWithPattern(side.lines))
                    from = highlighter.colour(u"x)", from, nullptr);
            }
            pass.colour(side, from);
            return true;
        }
    }
    // Below its first line a Markdown fragment is past the document's
    // start, where the front matter is looked for.
    bool inside = false;
    ksh::State from;
    if (rules.blocks && language.markdown) {
        if (!side.atTop) {
            from = highlighter.colour(u"", ksh::State(), nullptr);
            inside = true;
        }
        // Its first "-->" before any "<!--": inside an HTML comment.
        if (closesBeforeOpening(side.lines, u"<!--", u"-->")) {
            from = highlighter.colour(u"<!--", from, nullptr);
            inside = true;
        }
    }
    // A Python fragment inside brackets opened above it: a string that
    // begins a line there is an item, not a docstring.
    if (rules.python && language.python) {
        QString openers = openersBefore(side.lines);
        if (openers.isEmpty() && holdsStringItems(side.lines))
            openers = QStringLiteral("(");
        if (!openers.isEmpty()) {
            from = highlighter.colour(QStringLiteral("x = ") + openers, ksh::State(), nullptr);
            inside = true;
        } else if (firstTripleQuote(side.lines).quote.isEmpty() && !readsAsPythonCode(side.lines)) {
            // Prose without any triple quote: the inside of a docstring.
            from = highlighter.colour(u"\"\"\"", ksh::State(), nullptr);
            inside = true;
        }
    }
    const ksh::State end = pass.colour(side, from);
    if (!rules.python || !language.python || pass.state() != PassState::Going || !highlighter.isInside(end))
        return inside;
    // Ends inside a string opened by its first triple quote: that quote
    // closed a string opened above when the text after it reads as code, or
    // the text before it does not.
    const TripleQuote quote = firstTripleQuote(side.lines);
    if (quote.quote.isEmpty())
        return inside;
    const QList<QStringView> before = side.lines.mid(0, quote.nextLine - 1);
    if (!readsAsPythonCode(side.lines.mid(quote.nextLine)) && (before.isEmpty() || readsAsPythonCode(before)))
        return inside;
    SideColours again;
    again.lines = side.lines;
    const ksh::State againEnd = pass.colour(again, highlighter.colour(quote.quote, ksh::State(), nullptr));
    if (pass.state() != PassState::Going || highlighter.isInside(againEnd))
        return inside;
    side.starts = std::move(again.starts);
    side.spans = std::move(again.spans);
    return true;
}

bool onSide(DiffRowKind kind, RowSide side)
{
    return kind == DiffRowKind::Context || (kind == DiffRowKind::Removed) == (side == RowSide::Old);
}

// The hunks' rows ascend without overlap inside the file's rows: what the
// table's fill below relies on.
bool hunksInOrder(const FileRows& rows)
{
    std::int32_t end = 0;
    for (const DiffHunk& h : rows.hunks) {
        if (h.firstRow < end || h.endRow < h.firstRow || h.endRow > rows.rows.size())
            return false;
        end = h.endRow;
    }
    return true;
}

QStringView firstLineOf(const FileRows& rows)
{
    for (const DiffRow& row : rows.rows) {
        if ((row.newLine == 1 && row.kind != DiffRowKind::Removed) || (row.oldLine == 1 && row.kind == DiffRowKind::Removed))
            return row.text;
    }
    return {};
}

ksh::Definition definitionFor(const ksh::Repository& repository, const QString& displayPath, QStringView firstLine)
{
    ksh::Definition definition = repository.definitionForFileName(displayPath);
    if (!definition.isValid() && !firstLine.isEmpty()) {
        const QString stand = fileNameForFirstLine(firstLine);
        if (!stand.isEmpty())
            definition = repository.definitionForFileName(stand);
    }
    return definition;
}

void appendSide(RowStyles& styles, const SideColours& side, std::size_t& next, std::int32_t row)
{
    if (next < side.rows.size() && side.rows[next] == row) {
        styles.spans.insert(styles.spans.end(), side.spans.begin() + side.starts[next],
                            side.spans.begin() + side.starts[next + 1]);
        ++next;
    }
}

using HunkSides = std::array<SideColours, 2>;

// The table for `rows`, hunk h's sides taken from sidesOf(h); a hunk
// without them (null) stays plain.
template <typename SidesOf>
std::shared_ptr<const RowStyles> buildStyles(const std::shared_ptr<const FileRows>& rows, const SidesOf& sidesOf)
{
    auto styles = std::make_shared<RowStyles>();
    styles->rowCount = static_cast<std::int32_t>(rows->rows.size());
    styles->sideStart.reserve(2 * rows->rows.size() + 1);
    std::int32_t row = 0;
    auto fillPlain = [&](std::int32_t upTo) {
        for (; row < upTo; ++row) {
            styles->sideStart.push_back(static_cast<std::uint32_t>(styles->spans.size()));
            styles->sideStart.push_back(static_cast<std::uint32_t>(styles->spans.size()));
        }
    };
    for (qsizetype h = 0; h < rows->hunks.size(); ++h) {
        const DiffHunk& hunk = rows->hunks.at(h);
        fillPlain(hunk.firstRow);
        const HunkSides* sides = sidesOf(h);
        if (!sides) {
            fillPlain(hunk.endRow);
            continue;
        }
        std::size_t nextOld = 0;
        std::size_t nextNew = 0;
        for (; row < hunk.endRow; ++row) {
            styles->sideStart.push_back(static_cast<std::uint32_t>(styles->spans.size()));
            appendSide(*styles, (*sides)[0], nextOld, row);
            styles->sideStart.push_back(static_cast<std::uint32_t>(styles->spans.size()));
            appendSide(*styles, (*sides)[1], nextNew, row);
        }
    }
    fillPlain(styles->rowCount);
    styles->sideStart.push_back(static_cast<std::uint32_t>(styles->spans.size()));
    styles->spans.shrink_to_fit();
    styles->rows = rows;
    return styles;
}

}  // namespace

Colouring colourRows(const std::shared_ptr<const FileRows>& rows, const QString& displayPath,
                     const std::atomic<bool>* cancel, std::int64_t budgetMs, FragmentRules rules,
                     HunksInView inView, const std::function<void(std::shared_ptr<const RowStyles>)>& onInView)
{
    const Clock::time_point start = Clock::now();
    Colouring result;
    if (!rows || rows->rows.isEmpty() || rows->truncated || rows->parseFailed || !hunksInOrder(*rows))
        return result;

    LibraryUse use;
    const ksh::Definition definition = definitionFor(use.repository(), displayPath, firstLineOf(*rows));
    if (!definition.isValid())
        return result;
    result.definition = definition.name();
    const Language language = languageOf(definition);
    SpanHighlighter highlighter(definition);
    result.startNanoseconds = nanosecondsSince(start);

    Pass pass(highlighter, cancel, start, budgetMs);
    // Colours both sides of `hunk`; false when the pass ended in it.
    auto colourHunk = [&](const DiffHunk& hunk, HunkSides& sides) {
        for (RowSide s : {RowSide::Old, RowSide::New}) {
            SideColours& side = sides[static_cast<int>(s)];
            side.atTop = (s == RowSide::Old ? hunk.oldStart : hunk.newStart) <= 1;
            for (std::int32_t r = hunk.firstRow; r < hunk.endRow; ++r) {
                const DiffRow& d = rows->rows.at(r);
                if (onSide(d.kind, s)) {
                    side.rows.push_back(r);
                    side.lines.append(d.text);
                }
            }
            if (colourSide(pass, highlighter, language, rules, side))
                ++result.sidesStartedInside;
            if (pass.state() != PassState::Going) {
                result.end = pass.state() == PassState::Stopped ? ColouringEnd::Stopped : ColouringEnd::TooSlow;
                result.passNanoseconds = nanosecondsSince(start);
                return false;
            }
        }
        return true;
    };

    // The hunks in view first, each coloured as the whole pass colours it
    // (a side's colouring reads that side's lines only), delivered with the
    // others plain; the whole pass then takes them as they are.
    const qsizetype hunkCount = rows->hunks.size();
    bool early = onInView && hunkCount > 1 && rows->rows.size() >= kEarlyDeliveryRows;
    qsizetype firstInView = early ? std::clamp<qsizetype>(inView.first, 0, hunkCount - 1) : 0;
    qsizetype lastInView = early ? std::clamp<qsizetype>(inView.last, firstInView, hunkCount - 1) : -1;
    if (firstInView == 0 && lastInView == hunkCount - 1) {  // in view is all: one delivery
        early = false;
        lastInView = -1;
    }
    std::vector<HunkSides> inViewSides(static_cast<std::size_t>(lastInView - firstInView + 1));
    if (early) {
        for (qsizetype h = firstInView; h <= lastInView; ++h)
            if (!colourHunk(rows->hunks.at(h), inViewSides[static_cast<std::size_t>(h - firstInView)]))
                return result;
        const auto isInView = [&](qsizetype h) -> const HunkSides* {
            return h >= firstInView && h <= lastInView ? &inViewSides[static_cast<std::size_t>(h - firstInView)]
                                                       : nullptr;
        };
        onInView(buildStyles(rows, isInView));
        result.earlyDeliveries = 1;
    }

    // The rest in order, one hunk's sides held at a time.
    HunkSides current;
    bool ended = false;
    std::shared_ptr<const RowStyles> whole = buildStyles(rows, [&](qsizetype h) -> const HunkSides* {
        if (h >= firstInView && h <= lastInView)
            return &inViewSides[static_cast<std::size_t>(h - firstInView)];
        current = HunkSides();
        ended = ended || !colourHunk(rows->hunks.at(h), current);
        return ended ? nullptr : &current;
    });
    if (ended)
        return result;
    result.styles = std::move(whole);
    result.end = ColouringEnd::Coloured;
    result.passNanoseconds = nanosecondsSince(start);
    return result;
}

QString definitionNameFor(const QString& displayPath, QStringView firstLine)
{
    LibraryUse use;
    const ksh::Definition definition = definitionFor(use.repository(), displayPath, firstLine);
    return definition.isValid() ? definition.name() : QString();
}

TextStyles colourWholeText(const QString& definitionName, const QList<QString>& lines)
{
    TextStyles out;
    LibraryUse use;
    const ksh::Definition definition = use.repository().definitionForName(definitionName);
    if (!definition.isValid())
        return out;
    SpanHighlighter highlighter(definition);
    out.starts.reserve(lines.size() + 1);
    out.starts.push_back(0);
    ksh::State state;
    for (const QString& line : lines) {
        state = highlighter.colour(line, state, &out.spans);
        out.starts.push_back(static_cast<std::uint32_t>(out.spans.size()));
    }
    return out;
}

std::int64_t definitionsLoadNanoseconds()
{
    return repositoryLoadNanoseconds();
}

std::array<QRgb, kSyntaxStyleCount> rawSyntaxColours(bool dark)
{
    return themeColours(dark);
}

bool rawSyntaxColoursReady()
{
    return themeColoursReady();
}

}  // namespace patch
