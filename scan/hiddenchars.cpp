// The rule of scan/hiddenchars.h. A character is judged where it starts:
// at a high surrogate with its low half after it, or at a unit that is no
// surrogate. The neighbours a joiner or a selector looks at are whole
// characters too, so a pair beside it is never read as two halves; a lone
// half of a pair is drawn as the font draws it (the decoders never make one)
// and is never a neighbour that joins.

#include "scan/hiddenchars.h"

#include <QChar>

namespace patch {

namespace {

constexpr char32_t kZwnj = 0x200C;
constexpr char32_t kZwj = 0x200D;
constexpr char32_t kTextStyle = 0xFE0E;
constexpr char32_t kEmojiStyle = 0xFE0F;
constexpr int kViramaClass = 9;
// Joining looks past at most this many marks on either side: no real text
// stacks more on one letter (Unicode's stream-safe form allows 30).
constexpr int kJoiningReach = 32;

struct Neighbour {
    char32_t code = 0;
    qsizetype start = -1;  // -1: none (the text's edge, or a lone half of a pair)
    bool exists() const { return start >= 0; }
};

// The character that ends right before `end`.
Neighbour before(QStringView text, qsizetype end)
{
    if (end <= 0)
        return {};
    const char16_t u = text[end - 1].unicode();
    if (!QChar::isSurrogate(u))
        return {u, end - 1};
    if (QChar::isLowSurrogate(u) && end >= 2 && QChar::isHighSurrogate(text[end - 2].unicode()))
        return {QChar::surrogateToUcs4(text[end - 2].unicode(), u), end - 2};
    return {};
}

// The character that starts at `start`.
Neighbour at(QStringView text, qsizetype start)
{
    if (start >= text.size())
        return {};
    const char16_t u = text[start].unicode();
    if (!QChar::isSurrogate(u))
        return {u, start};
    if (QChar::isHighSurrogate(u) && start + 1 < text.size() && QChar::isLowSurrogate(text[start + 1].unicode()))
        return {QChar::surrogateToUcs4(u, text[start + 1].unicode()), start};
    return {};
}

qsizetype unitsOf(char32_t code) { return code > 0xFFFF ? 2 : 1; }

// A character with a form of its own beyond ASCII, which a selector can
// pick a variant of or a joiner can join to: not a mark, a space or
// separator, a control, a format, private or unassigned character, nor one
// of the rule.
bool isBase(char32_t code)
{
    if (code < 0x80 || isShownAsMark(code) || isJoiner(code) || isVariationSelector(code))
        return false;
    switch (QChar::category(code)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        return true;
    }
}

bool isVirama(const Neighbour& n) { return n.exists() && QChar::combiningClass(n.code) == kViramaClass; }

// The emoji blocks' pictographs, the pieces of a ZWJ sequence.
bool isPictograph(char32_t code)
{
    const bool inBlocks = (code >= 0x2600 && code <= 0x27BF) || (code >= 0x2B00 && code <= 0x2BFF)
        || (code >= 0x1F000 && code <= 0x1FAFF);
    return inBlocks && QChar::category(code) == QChar::Symbol_Other;
}

bool isSkinTone(char32_t code) { return code >= 0x1F3FB && code <= 0x1F3FF; }

// An emoji ends right before `end`, perhaps in its emoji style or with a
// skin tone.
bool pictographBefore(QStringView text, qsizetype end)
{
    Neighbour n = before(text, end);
    if (n.exists() && (n.code == kEmojiStyle || isSkinTone(n.code)))
        n = before(text, n.start);
    return n.exists() && isPictograph(n.code);
}

// The joining type of the first character from `n` on that is not
// transparent to joining, `next` stepping to the character beyond.
template <typename Next>
QChar::JoiningType joiningType(Neighbour n, Next next)
{
    for (int step = 0; step < kJoiningReach && n.exists(); ++step) {
        const QChar::JoiningType type = QChar::joiningType(n.code);
        if (type != QChar::Joining_Transparent)
            return type;
        n = next(n);
    }
    return QChar::Joining_None;
}

// The joiner at `i` takes part in what its neighbours show.
bool joinerInCluster(QStringView text, qsizetype i, char32_t joiner)
{
    const Neighbour prev = before(text, i);
    if (isVirama(prev))
        return true;
    const Neighbour next = at(text, i + 1);
    if (!prev.exists() || !next.exists())
        return false;
    if (joiner == kZwj && isBase(prev.code) && isVirama(next))
        return true;
    const QChar::JoiningType left = joiningType(prev, [text](const Neighbour& n) { return before(text, n.start); });
    const QChar::JoiningType right =
        joiningType(next, [text](const Neighbour& n) { return at(text, n.start + unitsOf(n.code)); });
    if ((left == QChar::Joining_Left || left == QChar::Joining_Dual)
        && (right == QChar::Joining_Right || right == QChar::Joining_Dual))
        return true;
    return joiner == kZwj && isPictograph(next.code) && pictographBefore(text, i);
}

// The selector at `i` picks a form of the character before it.
bool selectorInCluster(QStringView text, qsizetype i, char32_t selector)
{
    const Neighbour prev = before(text, i);
    if (!prev.exists())
        return false;
    if (prev.code < 0x80) {
        const bool keycap = (prev.code >= '0' && prev.code <= '9') || prev.code == '#' || prev.code == '*';
        return keycap && (selector == kTextStyle || selector == kEmojiStyle);
    }
    return isBase(prev.code);
}

}  // namespace

bool isShownAsMark(char32_t code)
{
    if (code < 0xA0)
        return (code < 0x20 && code != u'\t') || code >= 0x7F;
    if (code <= 0xFFFF) {
        // One comparison of the high byte sends most text straight out.
        switch (code >> 8) {
        case 0x00: return code == 0x00AD;
        case 0x03: return code == 0x034F;
        case 0x06: return code == 0x061C;
        case 0x11: return code == 0x115F || code == 0x1160;
        case 0x17: return code == 0x17B4 || code == 0x17B5;
        case 0x18: return code == 0x180E;
        case 0x20:
            return code == 0x200B || code == 0x200E || code == 0x200F || (code >= 0x2028 && code <= 0x202E)
                || (code >= 0x2060 && code <= 0x206F);
        case 0x31: return code == 0x3164;
        case 0xFE: return code == 0xFEFF;
        case 0xFF: return code == 0xFFA0 || (code >= 0xFFF0 && code <= 0xFFFB);
        default: return false;
        }
    }
    return (code >= 0x1BCA0 && code <= 0x1BCA3) || (code >= 0x1D173 && code <= 0x1D17A)
        || (code >= 0xE0000 && code <= 0xE0FFF && !isVariationSelector(code));
}

bool isJoiner(char32_t code) { return code == kZwnj || code == kZwj; }

bool isVariationSelector(char32_t code)
{
    return (code >= 0xFE00 && code <= 0xFE0F) || (code >= 0xE0100 && code <= 0xE01EF) || (code >= 0x180B && code <= 0x180D)
        || code == 0x180F;
}

char32_t markedCode(QStringView text, qsizetype i)
{
    const Neighbour n = at(text, i);
    return n.exists() ? n.code : text[i].unicode();
}

namespace detail {

int markLengthPastControls(QStringView text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    // Most text beyond ASCII leaves here: no character of U+0100–U+10FF
    // but U+034F and U+061C, of U+2100–U+30FF, U+3200–U+D7FF or
    // U+E000–U+FDFF is marked, a joiner or a selector.
    if ((u >= 0x0100 && u < 0x1100 && u != 0x034F && u != 0x061C) || (u >= 0x2100 && u < 0x3100)
        || (u >= 0x3200 && u < 0xD800) || (u >= 0xE000 && u < 0xFE00))
        return 0;
    const Neighbour n = at(text, i);
    if (!n.exists())
        return 0;  // the second half of a pair, or a lone half
    const int units = static_cast<int>(unitsOf(n.code));
    if (isShownAsMark(n.code))
        return units;
    if (isJoiner(n.code))
        return joinerInCluster(text, i, n.code) ? 0 : units;
    if (isVariationSelector(n.code))
        return selectorInCluster(text, i, n.code) ? 0 : units;
    return 0;
}

}  // namespace detail

}  // namespace patch
