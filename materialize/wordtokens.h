#pragma once
// Cutting a row's text into the tokens the inline word diff compares: runs
// of word characters, runs of white space, and single other characters;
// and numbering the tokens of two texts so that equal tokens compare as
// equal integers.

#include "scan/fnv.h"

#include <QStringView>

#include <cstdint>
#include <vector>

namespace patch {

// A token as a range of the text it was cut from, in UTF-16 units, with
// the hash of its units (tokenHash) taken while it was cut.
struct Token {
    int start = 0;
    int length = 0;
    std::uint32_t hash = 0;
};

// Cuts `text` into tokens, which together give the text back exactly; false
// as soon as there would be more than `maxTokens`.
bool tokenizeWords(QStringView text, int maxTokens, std::vector<Token>& out);
// The same into room for `maxTokens` tokens: how many there are, or -1.
int tokenizeWords(QStringView text, int maxTokens, Token* out);
// Whether a token of `text` begins at unit `i`: at both ends of the text,
// and between two units unless they belong to one run of word characters,
// one run of white space or one surrogate pair.
bool startsToken(QStringView text, qsizetype i);
// How many tokens tokenizeWords cuts `text` into, without a limit.
int countTokens(QStringView text);

// How many units two texts share from their start, and from their end.
qsizetype commonOpening(QStringView a, QStringView b);
qsizetype commonEnding(QStringView a, QStringView b);

// The hash a Token carries: FNV-1a, 32 bits, over the units.
inline std::uint32_t tokenHash(QStringView units)
{
    std::uint32_t h = kFnv32Basis;
    for (const QChar c : units)
        h = (h ^ c.unicode()) * kFnv32Prime;
    return h;
}

// Whether token `x` of `a` and token `y` of `b` hold the same units.
inline bool sameToken(QStringView a, const Token& x, QStringView b, const Token& y)
{
    if (x.hash != y.hash || x.length != y.length)
        return false;
    const char16_t* p = a.utf16() + x.start;
    const char16_t* q = b.utf16() + y.start;
    for (int k = 0; k < x.length; ++k)
        if (p[k] != q[k])
            return false;
    return true;
}

// Gives the tokens of `b` the numbers 0.. in order of first appearance and
// the tokens of `a` the same numbers, or -1 for a token `b` lacks; returns
// how many numbers `b` took. Tokens of one ASCII unit (most punctuation
// and white space) have a slot each; the others go to an open-addressed
// table with room for twice the most tokens a side may have. A stamp per
// slot spares clearing them between pairs.
class TokenNumbers {
public:
    // `n` tokens of `a` in `ta` get their numbers in `ia`, `m` of `b` in
    // `ib`; the first `shared` tokens of both are known to be equal.
    int number(QStringView a, const Token* ta, int n, QStringView b, const Token* tb, int m, int shared, int* ia,
               int* ib);

private:
    struct Slot {
        std::uint32_t stamp = 0;
        std::uint32_t hash = 0;
        int id = 0;
        int length = 0;
        const char16_t* units = nullptr;  // the first token of this number
    };
    static constexpr std::size_t kSlots = 1024;  // a power of two above 2 x 400

    // The slot of the token, or the empty slot where it belongs.
    Slot& find(const char16_t* units, const Token& token);

    std::vector<Slot> m_slots = std::vector<Slot>(kSlots);
    std::vector<Slot> m_asciiSlots = std::vector<Slot>(128);
    std::uint32_t m_stamp = 0;
};

}  // namespace patch
