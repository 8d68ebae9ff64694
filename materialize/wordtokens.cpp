#include "materialize/wordtokens.h"

#include <QChar>

#include <array>

namespace patch {

namespace {

enum class CharClass { Word, Space, Other };

// Classes of the ASCII units, which most code consists of.
constexpr std::array<CharClass, 128> asciiClasses()
{
    std::array<CharClass, 128> t{};
    for (int c = 0; c < 128; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            t[c] = CharClass::Word;
        else if (c == ' ' || (c >= 0x09 && c <= 0x0d))
            t[c] = CharClass::Space;
        else
            t[c] = CharClass::Other;
    }
    return t;
}
constexpr std::array<CharClass, 128> kAsciiClass = asciiClasses();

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
    if (u < 0x80)
        return kAsciiClass[u];
    if (QChar::isHighSurrogate(u) && i + 1 < size && s[i + 1].isLowSurrogate()) {
        width = 2;
        return classifyWide(QChar::surrogateToUcs4(u, s[i + 1].unicode()));
    }
    return classifyWide(u);
}

}  // namespace

bool tokenizeWords(QStringView text, int maxTokens, std::vector<Token>& out)
{
    out.clear();
    const QChar* s = text.data();
    const char16_t* u = text.utf16();
    const int size = static_cast<int>(text.size());
    int i = 0;
    while (i < size) {
        if (static_cast<int>(out.size()) == maxTokens)
            return false;
        int width = 0;
        const CharClass kind = classAt(s, size, i, width);
        int end = i + width;
        if (kind != CharClass::Other) {
            // ASCII units by the table alone; the first other unit goes the long way.
            while (end < size && u[end] < 0x80 && kAsciiClass[u[end]] == kind)
                ++end;
            while (end < size) {
                int w = 0;
                if (classAt(s, size, end, w) != kind)
                    break;
                end += w;
            }
        }
        out.push_back({i, end - i});
        i = end;
    }
    return true;
}

}  // namespace patch
