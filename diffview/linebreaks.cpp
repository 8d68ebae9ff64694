#include "diffview/linebreaks.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace patch::ui {

namespace {

bool isPlainAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The units of [from, to) where a grapheme cluster starts, `from` first.
std::vector<int> clusterStarts(QStringView text, int from, int to)
{
    std::vector<int> starts;
    const QStringView word = text.sliced(from, to - from);
    if (isPlainAscii(word)) {
        for (int i = from; i < to; ++i)
            starts.push_back(i);
        return starts;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word.data(), word.size());
    for (qsizetype p = 0; p >= 0 && p < word.size(); p = finder.toNextBoundary())
        starts.push_back(from + static_cast<int>(p));
    return starts;
}

// Line-breaking classes of printable ASCII (UAX #14).
enum class Lb : unsigned char { AL, NU, SP, BA, HY, EX, QU, OP, CP, CL, IS, SY, PR, PO };

constexpr Lb asciiClass(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return Lb::NU;
    switch (c) {
    case u' ': return Lb::SP;
    case u'|': return Lb::BA;
    case u'-': return Lb::HY;
    case u'!': case u'?': return Lb::EX;
    case u'"': case u'\'': return Lb::QU;
    case u'(': case u'[': case u'{': return Lb::OP;
    case u')': case u']': return Lb::CP;
    case u'}': return Lb::CL;
    case u',': case u'.': case u':': case u';': return Lb::IS;
    case u'/': return Lb::SY;
    case u'$': case u'+': case u'\\': return Lb::PR;
    case u'%': return Lb::PO;
    default: return Lb::AL;
    }
}

// Text the ASCII walk below takes: printable ASCII.
bool takesAsciiWalk(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

// Whether a line may break before a character of class `after`, the last
// character before it that is no space being of class `before` and
// `spaces` telling whether spaces lie between: the rules of UAX #14 that
// printable ASCII meets, in their order, as pairs. What holds a number
// together beyond its pairs is the number walk's below.
constexpr bool mayBreak(Lb before, bool spaces, Lb after)
{
    if (after == Lb::SP)
        return false;  // LB7
    if (after == Lb::CL || after == Lb::CP || after == Lb::EX || after == Lb::IS || after == Lb::SY)
        return false;  // LB13
    if (before == Lb::OP)
        return false;  // LB14
    if (before == Lb::QU && after == Lb::OP)
        return false;  // LB15
    if (spaces)
        return true;  // LB18
    if (before == Lb::QU || after == Lb::QU)
        return false;  // LB19
    if (after == Lb::BA || after == Lb::HY)
        return false;  // LB21
    const bool letter = before == Lb::AL || before == Lb::NU;
    if (letter && after == Lb::NU)
        return false;  // LB23
    if (after == Lb::NU && (before == Lb::PR || before == Lb::PO || before == Lb::HY || before == Lb::CP))
        return false;  // LB25 as pairs (not IS or SY before a digit: the number walk decides those)
    if (((before == Lb::PR || before == Lb::PO) && after == Lb::AL) || (letter && (after == Lb::PR || after == Lb::PO)))
        return false;  // LB24
    if (letter && after == Lb::AL)
        return false;  // LB28
    if (before == Lb::IS && after == Lb::AL)
        return false;  // LB29
    if ((letter && after == Lb::OP) || (before == Lb::CP && after == Lb::AL))
        return false;  // LB30
    return true;  // LB31
}

// The toolkit holds a number together with a walk of its own beside the
// pairs: a sequence opens at a prefix, an opening bracket, a hyphen or a
// digit; goes on through digits, separators and closing brackets; and when
// it ends after a digit, no break is left inside it past its first
// character. The walk passes over spaces (so "x0 9" stays one piece) and
// over the first character of the text; the comparison signs and the tilde
// count as separators in it.
enum class Num : unsigned char { XX, PrPo, OpHy, Nu, SyIs, ClCp };
enum class Step : unsigned char { None, Start, Continue, End };

constexpr Num numberClass(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return Num::Nu;
    switch (c) {
    case u'$': case u'+': case u'\\': case u'%': return Num::PrPo;
    case u'(': case u'[': case u'{': case u'-': return Num::OpHy;
    case u',': case u'.': case u':': case u';': case u'/':
    case u'<': case u'=': case u'>': case u'~': return Num::SyIs;
    case u')': case u']': case u'}': return Num::ClCp;
    default: return Num::XX;
    }
}

// The step from the last class of a number's walk to the next.
constexpr Step kNumberSteps[6][6] = {
    //  XX                PrPo              OpHy              Nu                SyIs              ClCp
    {Step::None, Step::Start, Step::Start, Step::Start, Step::None, Step::None},              // XX
    {Step::None, Step::Start, Step::Continue, Step::Continue, Step::None, Step::None},        // PrPo
    {Step::None, Step::Start, Step::Start, Step::Continue, Step::None, Step::None},           // OpHy
    {Step::End, Step::End, Step::End, Step::Continue, Step::Continue, Step::Continue},        // Nu
    {Step::End, Step::End, Step::End, Step::Continue, Step::Continue, Step::Continue},        // SyIs
    {Step::End, Step::Continue, Step::End, Step::End, Step::End, Step::End},                  // ClCp
};

constexpr Step numberStep(Num last, Num next)
{
    return kNumberSteps[static_cast<int>(last)][static_cast<int>(next)];
}

// What the walk below looks up for each unit, 128 entries of each.
struct AsciiTables {
    Lb line[128] = {};
    Num number[128] = {};
    // breaks[before][spaces][after]: mayBreak, looked up.
    bool breaks[14][2][14] = {};
};

constexpr AsciiTables makeAsciiTables()
{
    AsciiTables t;
    for (int c = 0; c < 128; ++c) {
        t.line[c] = asciiClass(static_cast<char16_t>(c));
        t.number[c] = numberClass(static_cast<char16_t>(c));
    }
    for (int b = 0; b < 14; ++b)
        for (int s = 0; s < 2; ++s)
            for (int a = 0; a < 14; ++a)
                t.breaks[b][s][a] = mayBreak(static_cast<Lb>(b), s != 0, static_cast<Lb>(a));
    return t;
}

constexpr AsciiTables kAscii = makeAsciiTables();
static_assert(static_cast<int>(Lb::PO) == 13, "the break table holds every class");

// The same opportunities as the toolkit finds, for text the ASCII walk
// takes, without the toolkit's tables for the whole of Unicode. Every unit
// of `text` is below 0x80 (takesAsciiWalk).
std::vector<int> asciiOpportunities(QStringView text)
{
    Q_ASSERT(takesAsciiWalk(text));
    const int n = static_cast<int>(text.size());
    const char16_t* units = text.utf16();
    std::vector<int> at;
    at.reserve(static_cast<std::size_t>(n / 4 + 1));
    // Drops the breaks inside the number that opened at `start`: those
    // after its first character, all at the end of `at`.
    auto holdNumber = [&at](int start) {
        while (!at.empty() && at.back() > start)
            at.pop_back();
    };
    Lb before = kAscii.line[units[0]];
    bool spaces = before == Lb::SP;
    Num last = Num::XX;
    int start = 0;
    for (int i = 1; i < n; ++i) {
        const char16_t u = units[i];
        const Lb c = kAscii.line[u];
        if (c != Lb::SP) {
            const Num next = kAscii.number[u];
            switch (numberStep(last, next)) {
            case Step::End:
                holdNumber(start);
                last = Num::XX;
                break;
            case Step::None:
                last = Num::XX;
                break;
            case Step::Start:
                start = i;
                last = next;
                break;
            case Step::Continue:
                last = next;
                break;
            }
        }
        if (kAscii.breaks[static_cast<int>(before)][spaces][static_cast<int>(c)])
            at.push_back(i);
        spaces = c == Lb::SP;
        if (!spaces)
            before = c;
    }
    if (numberStep(last, Num::XX) == Step::End)
        holdNumber(start);
    at.push_back(n);
    return at;
}

}  // namespace

std::vector<int> lineBreakOpportunities(QStringView text)
{
    const int n = static_cast<int>(text.size());
    if (n == 0)
        return {};
    if (takesAsciiWalk(text))
        return asciiOpportunities(text);
    std::vector<int> at;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.data(), n);
    for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary())
        at.push_back(static_cast<int>(p));
    for (int i = 0; i < n; ++i) {
        if (text[i].unicode() == kMarkStandIn) {
            at.push_back(i);
            at.push_back(i + 1);
        }
    }
    at.push_back(n);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    if (!at.empty() && at.front() == 0)
        at.erase(at.begin());
    return at;
}

namespace {

// The walk of wrapLines; `width(from, to)` is what units [from, to) advance.
template <typename Width>
WrappedLines wrapWith(QStringView text, const Width& width, const std::vector<int>& opportunities, double maxWidth)
{
    WrappedLines lines;
    const int n = static_cast<int>(text.size());
    double x = 0;
    auto newLine = [&](int at) {
        lines.starts.append(at);
        x = 0;
    };
    int wordStart = 0;
    for (const int next : opportunities) {
        // The word's body, then the white space that hangs after it.
        int bodyEnd = next;
        while (bodyEnd > wordStart && text[bodyEnd - 1].isSpace())
            --bodyEnd;
        const double body = width(wordStart, bodyEnd);
        if (x > 0 && x + body > maxWidth)
            newLine(wordStart);
        if (x + body <= maxWidth) {
            x += body;
        } else {
            // Wider than a line: as many clusters on each line as fit.
            const std::vector<int> starts = clusterStarts(text, wordStart, bodyEnd);
            for (std::size_t c = 0; c < starts.size(); ++c) {
                const int to = c + 1 < starts.size() ? starts[c + 1] : bodyEnd;
                const double w = width(starts[c], to);
                if (x > 0 && x + w > maxWidth)
                    newLine(starts[c]);
                x += w;
            }
        }
        x += width(bodyEnd, next);
        if (x >= maxWidth)
            newLine(next);
        wordStart = next;
    }
    // A line opened at the very end holds nothing; it is counted, not started.
    if (!lines.starts.isEmpty() && lines.starts.last() == n) {
        lines.starts.removeLast();
        lines.extraLines = 1;
    }
    lines.extraLines += static_cast<int>(lines.starts.size());
    lines.end = x;
    return lines;
}

}  // namespace

WrappedLines wrapLines(QStringView text, const std::vector<double>& advances, const std::vector<int>& opportunities,
                       double maxWidth)
{
    Q_ASSERT(advances.size() == static_cast<std::size_t>(text.size()));
    auto width = [&](int from, int to) {
        double w = 0;
        for (int i = from; i < to; ++i)
            w += advances[static_cast<std::size_t>(i)];
        return w;
    };
    return wrapWith(text, width, opportunities, maxWidth);
}

WrappedLines wrapLines(QStringView text, double advance, const std::vector<int>& opportunities, double maxWidth)
{
    // Advances are whole 64ths of a pixel: the product is the sum.
    return wrapWith(text, [advance](int from, int to) { return (to - from) * advance; }, opportunities, maxWidth);
}

}  // namespace patch::ui
