#pragma once
// Which characters of patch text are shown as marks ("[U+2028]", a boxed
// "U+202E" in a row) instead of being drawn: those a font draws as nothing
// or that move the text around them, so two names that differ can look the
// same, a name can read backwards, or a label can seem to have a second
// line.
//
// Most are marked wherever they stand. The joiners and the variation
// selectors are part of real text too (emoji sequences, Indic conjuncts,
// Persian words, ideographic variants): they are drawn as they are where
// they change what their neighbours look like, and marked elsewhere.
//
// The rule runs for every unit of every row painted: below U+00A0 it is one
// inline comparison, and only the few units it names look at their
// neighbours.
//
// Depends on QtCore only: the stand-in host prints with it too.

#include <QStringView>

namespace patch {

// Marked wherever they stand:
// - the C0 controls but the tab, DEL and the C1 controls;
// - what is drawn as nothing (Unicode's default-ignorable characters):
//   U+00AD, U+034F, U+061C, U+115F, U+1160, U+17B4, U+17B5, U+180E,
//   U+200B, U+200E, U+200F, U+202A–U+202E, U+2060–U+206F, U+3164, U+FEFF,
//   U+FFA0, U+FFF0–U+FFF8, U+1BCA0–U+1BCA3, U+1D173–U+1D17A, and
//   U+E0000–U+E0FFF (tag characters among them) but for the selectors
//   U+E0100–U+E01EF;
// - what starts a new line in a label or a tool-tip, U+2028 and U+2029,
//   and the interlinear annotation characters U+FFF9–U+FFFB.
bool isShownAsMark(char32_t code);

// ZWNJ U+200C and ZWJ U+200D.
bool isJoiner(char32_t code);
// U+FE00–U+FE0F, U+E0100–U+E01EF and the Mongolian free variation selectors
// U+180B–U+180D and U+180F.
bool isVariationSelector(char32_t code);

// How many UTF-16 units starting at `text[i]` are shown as one mark: 1 for
// a character of the Basic Multilingual Plane, 2 for a surrogate pair, 0
// when the character there is drawn (and at the second half of a pair). A
// joiner or a variation selector counts as a mark unless it takes part in
// what its neighbours show:
// - a joiner right after a virama (a half form, a chillu, the virama made
//   visible: क्‍ष, ൺ, क्‌ष; the rule domain names follow, RFC 5892); ZWJ
//   between a letter and a virama (the eyelash RA: र‍्);
// - a joiner between two letters that join, marks aside (Arabic script and
//   the other joining scripts: ZWNJ keeps them apart, ZWJ shows the joined
//   form): a letter that joins what follows before it, one that joins what
//   precedes after it;
// - ZWJ between two emoji, the first perhaps followed by U+FE0F or a skin
//   tone (👨‍👩‍👧, 🏳️‍🌈, 👩🏽‍💻);
// - a variation selector right after the character whose form it picks:
//   one beyond ASCII that is no mark, space, control, format or unassigned
//   character, or one of 0–9, '#' and '*' for U+FE0E and U+FE0F (keycaps).
// Precondition: 0 <= i < text.size().
inline int markLength(QStringView text, qsizetype i);

namespace detail {
// markLength for a unit from U+00A0 up, past the controls.
int markLengthPastControls(QStringView text, qsizetype i);
}

inline int markLength(QStringView text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    // Plain text never goes further than this.
    if (u < 0xA0)
        return (u < 0x20 && u != u'\t') || u >= 0x7F ? 1 : 0;
    return detail::markLengthPastControls(text, i);
}

// The character a mark stands for: `text[i]`, or the pair starting there.
char32_t markedCode(QStringView text, qsizetype i);

}  // namespace patch
