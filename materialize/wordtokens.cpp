#include "materialize/wordtokens.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cstring>

namespace patch {

namespace {

// Word, Space and Other are the classes of characters; Wide marks a unit
// past ASCII, whose character is classed in full (classAt).
enum class CharClass : std::uint8_t { Word, Space, Other, Wide };

// A class for every UTF-16 unit, so that the cut looks up each unit once
// and tests nothing else: ASCII units, which most code consists of, as they
// are, the others Wide. Text that is ASCII reads two cache lines of it.
constexpr std::array<CharClass, 65536> unitClasses()
{
    std::array<CharClass, 65536> t{};
    for (int c = 0; c < 65536; ++c) {
        if (c >= 0x80)
            t[c] = CharClass::Wide;
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            t[c] = CharClass::Word;
        else if (c == ' ' || (c >= 0x09 && c <= 0x0d))
            t[c] = CharClass::Space;
        else
            t[c] = CharClass::Other;
    }
    return t;
}
constexpr std::array<CharClass, 65536> kUnitClass = unitClasses();

CharClass classifyWide(char32_t cp)
{
    switch (QChar::category(cp)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        switch (QChar::script(cp)) {
        // Ideographs, kana and Hangul syllables are words of their own.
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
            return CharClass::Other;
        default:
            return CharClass::Word;
        }
    default:
        return QChar::isSpace(cp) ? CharClass::Space : CharClass::Other;
    }
}

// The class of the character at `i` and its width in UTF-16 units; a
// surrogate pair is one character, a lone surrogate stands for itself.
CharClass classAt(const QChar* s, int size, int i, int& width)
{
    const char16_t u = s[i].unicode();
    width = 1;
    if (kUnitClass[u] != CharClass::Wide)
        return kUnitClass[u];
    if (QChar::isHighSurrogate(u) && i + 1 < size && s[i + 1].isLowSurrogate()) {
        width = 2;
        return classifyWide(QChar::surrogateToUcs4(u, s[i + 1].unicode()));
    }
    return classifyWide(u);
}

// One step of tokenHash.
inline std::uint32_t hashStep(std::uint32_t h, char16_t unit)
{
    return (h ^ unit) * kFnv32Prime;
}

bool sameUnits(const char16_t* p, const char16_t* q, int length)
{
    // Tokens are short: a plain loop beats a call into the library.
    for (int k = 0; k < length; ++k)
        if (p[k] != q[k])
            return false;
    return true;
}

}  // namespace

namespace {

struct RunEnd {
    int end;
    std::uint32_t hash;
};

// The end of a run of `kind` from `end`, whose units are not all ASCII,
// and the hash `h` continued over the units added.
RunEnd extendRun(const QChar* s, int size, int end, CharClass kind, std::uint32_t h)
{
    const char16_t* u = reinterpret_cast<const char16_t*>(s);
    while (end < size) {
        int w = 1;
        if (classAt(s, size, end, w) != kind)
            break;
        for (const int stop = end + w; end < stop; ++end)
            h = hashStep(h, u[end]);
    }
    return {end, h};
}

}  // namespace

namespace {

// Cuts the `size` units `s` from `from`, which is where a token starts,
// into `out`; with `kCheckRoom`, into room up to `last`: how many tokens
// there are, or -1 when they do not fit. Without it the room is known to
// hold a token for every unit left.
template <bool kCheckRoom>
int cutUnits(const QChar* s, int size, int from, Token* out, const Token* last)
{
    const char16_t* u = reinterpret_cast<const char16_t*>(s);
    Token* next = out;
    for (int i = from; i < size;) {
        if (kCheckRoom && next == last)
            return -1;
        const char16_t first = u[i];
        const CharClass kind = kUnitClass[first];
        std::uint32_t h = hashStep(kFnv32Basis, first);
        int end = i + 1;
        if (kind == CharClass::Word || kind == CharClass::Space) {
            // The run goes on while the units are ASCII of its class; a unit
            // past ASCII may still be one of them.
            CharClass at = kind;
            while (end < size && (at = kUnitClass[u[end]]) == kind)
                h = hashStep(h, u[end++]);
            if (at == CharClass::Wide) {
                const RunEnd run = extendRun(s, size, end, kind, h);
                end = run.end;
                h = run.hash;
            }
        } else if (kind == CharClass::Wide) {
            int width = 1;
            const CharClass wide = classAt(s, size, i, width);
            if (width == 2)
                h = hashStep(h, u[end++]);
            if (wide != CharClass::Other) {
                const RunEnd run = extendRun(s, size, end, wide, h);
                end = run.end;
                h = run.hash;
            }
        }
        *next++ = Token{i, end - i, h};
        i = end;
    }
    return static_cast<int>(next - out);
}

// Cuts `text` from `from`, which is where a token starts, into room for
// `room` tokens: how many there are, or -1 when they do not fit.
int cutFrom(QStringView text, int from, int room, Token* out)
{
    const int size = static_cast<int>(text.size());
    // There are never more tokens than units.
    if (size - from <= room)
        return cutUnits<false>(text.data(), size, from, out, out + room);
    return cutUnits<true>(text.data(), size, from, out, out + room);
}

}  // namespace

bool startsToken(QStringView text, qsizetype i)
{
    const int size = static_cast<int>(text.size());
    if (i <= 0 || i >= size)
        return true;
    const QChar* s = text.data();
    const int at = static_cast<int>(i);
    if (s[at - 1].isHighSurrogate() && s[at].isLowSurrogate())
        return false;
    // The character before `i` is a pair when its low half has a high one
    // before it: a high surrogate never ends a pair.
    const int before = at >= 2 && s[at - 1].isLowSurrogate() && s[at - 2].isHighSurrogate() ? at - 2 : at - 1;
    int width = 1;
    const CharClass previous = classAt(s, size, before, width);
    const CharClass next = classAt(s, size, at, width);
    return previous != next || previous == CharClass::Other;
}

int countTokens(QStringView text)
{
    const QChar* s = text.data();
    const int size = static_cast<int>(text.size());
    int count = 0;
    for (int i = 0; i < size; ++count) {
        int width = 1;
        const CharClass kind = classAt(s, size, i, width);
        i += width;
        if (kind == CharClass::Other)
            continue;
        while (i < size && classAt(s, size, i, width) == kind)
            i += width;
    }
    return count;
}

int tokenizeWords(QStringView text, int maxTokens, Token* out)
{
    return cutFrom(text, 0, maxTokens, out);
}

qsizetype commonOpening(QStringView a, QStringView b)
{
    // Four units are compared at a time while they can be.
    const char16_t* p = a.utf16();
    const char16_t* q = b.utf16();
    const qsizetype most = std::min(a.size(), b.size());
    qsizetype same = 0;
    for (std::uint64_t x = 0, y = 0; same + 4 <= most; same += 4) {
        std::memcpy(&x, p + same, sizeof x);
        std::memcpy(&y, q + same, sizeof y);
        if (x != y)
            break;
    }
    while (same < most && p[same] == q[same])
        ++same;
    return same;
}

qsizetype commonEnding(QStringView a, QStringView b)
{
    const char16_t* p = a.utf16() + a.size();
    const char16_t* q = b.utf16() + b.size();
    const qsizetype most = std::min(a.size(), b.size());
    qsizetype same = 0;
    for (std::uint64_t x = 0, y = 0; same + 4 <= most; same += 4) {
        std::memcpy(&x, p - same - 4, sizeof x);
        std::memcpy(&y, q - same - 4, sizeof y);
        if (x != y)
            break;
    }
    while (same < most && p[-same - 1] == q[-same - 1])
        ++same;
    return same;
}

bool tokenizeWords(QStringView text, int maxTokens, std::vector<Token>& out)
{
    // There are never more tokens than units.
    // The room given is the room there is: a text shorter than the limit
    // cannot overflow it, and a longer one is cut off at the limit.
    out.resize(static_cast<std::size_t>(std::max(0, std::min<int>(static_cast<int>(text.size()), maxTokens))));
    const int count = tokenizeWords(text, static_cast<int>(out.size()), out.data());
    out.resize(static_cast<std::size_t>(std::max(count, 0)));
    return count >= 0;
}

inline TokenNumbers::Slot& TokenNumbers::find(const char16_t* units, const Token& token)
{
    const char16_t first = units[token.start];
    if (token.length == 1 && first < 0x80)
        return m_asciiSlots[first];
    for (std::size_t i = token.hash & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
        Slot& slot = m_slots[i];
        if (slot.stamp != m_stamp)
            return slot;
        if (slot.hash == token.hash && slot.length == token.length
            && sameUnits(slot.units, units + token.start, token.length))
            return slot;
    }
}

int TokenNumbers::number(QStringView a, const Token* ta, int n, QStringView b, const Token* tb, int m, int shared,
                         int* ia, int* ib)
{
    if (++m_stamp == 0) {
        for (Slot& slot : m_slots)
            slot.stamp = 0;
        for (Slot& slot : m_asciiSlots)
            slot.stamp = 0;
        m_stamp = 1;
    }
    int distinct = 0;
    const char16_t* bu = b.utf16();
    for (int j = 0; j < m; ++j) {
        Slot& slot = find(bu, tb[j]);
        if (slot.stamp != m_stamp) {
            slot.stamp = m_stamp;
            slot.hash = tb[j].hash;
            slot.id = distinct++;
            slot.length = tb[j].length;
            slot.units = bu + tb[j].start;
        }
        ib[j] = slot.id;
    }
    const int known = std::min({shared, n, m});
    std::copy(ib, ib + known, ia);
    const char16_t* au = a.utf16();
    for (int i = known; i < n; ++i) {
        const Slot& slot = find(au, ta[i]);
        ia[i] = slot.stamp == m_stamp ? slot.id : -1;
    }
    return distinct;
}

}  // namespace patch
