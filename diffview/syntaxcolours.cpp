/*
 * Supplies syntax colours in two steps: a built-in table gives raw colours for a light or dark
 * theme, and syntaxPaletteFor passes such an array, built-in or from elsewhere, to the theme's
 * adjustment. Arrays are indexed by the style's enum value, so the table's order matters and is
 * checked at compile time.
 */
#include "diffview/syntaxcolours.h"

#include "theme/syntaxpalette.h"

namespace patch::ui {

namespace {

// Fully transparent, so it can't be confused with opaque black, 0xff000000.
constexpr QRgb kNone = 0;

// Both themes' raw colours side by side, in the enum's order: keywords and
// control flow blue, functions and built-ins violet, types teal, strings
// green, numbers amber, comments grey, preprocessor lines dark green,
// warnings and errors red. The palette adjusts them to the backgrounds.
struct RawPair {
    SyntaxStyle style;
    QRgb light;
    QRgb dark;
};

constexpr RawPair kRaw[] = {
    {SyntaxStyle::Normal, kNone, kNone},
    {SyntaxStyle::Keyword, 0xff1a3fa8, 0xff7aa2f7},
    {SyntaxStyle::Function, 0xff6a3fa0, 0xffc3a6ff},
    {SyntaxStyle::Variable, 0xff245c8a, 0xff8fc1e8},
    {SyntaxStyle::ControlFlow, 0xff1a3fa8, 0xff7aa2f7},
    {SyntaxStyle::Operator, kNone, kNone},
    {SyntaxStyle::BuiltIn, 0xff6a3fa0, 0xffc3a6ff},
    {SyntaxStyle::Extension, 0xff1c6fb5, 0xff6ec1ff},
    {SyntaxStyle::Preprocessor, 0xff2e7031, 0xff8fcf8f},
    {SyntaxStyle::Attribute, 0xff245c8a, 0xff8fc1e8},
    {SyntaxStyle::Char, 0xff8e3c8e, 0xffe3a6e3},
    {SyntaxStyle::SpecialChar, 0xffc0561a, 0xffffb07a},
    {SyntaxStyle::String, 0xff2e7d32, 0xffa5d6a7},
    {SyntaxStyle::VerbatimString, 0xff2e7d32, 0xffa5d6a7},
    {SyntaxStyle::SpecialString, 0xffc0561a, 0xffffb07a},
    {SyntaxStyle::Import, 0xff8e3c8e, 0xffe3a6e3},
    {SyntaxStyle::DataType, 0xff00707a, 0xff7fd6de},
    {SyntaxStyle::DecVal, 0xffa04a00, 0xfff0c080},
    {SyntaxStyle::BaseN, 0xffa04a00, 0xfff0c080},
    {SyntaxStyle::Float, 0xffa04a00, 0xfff0c080},
    {SyntaxStyle::Constant, 0xff8e3c8e, 0xffe3a6e3},
    {SyntaxStyle::Comment, 0xff707070, 0xff9e9e9e},
    {SyntaxStyle::Documentation, 0xff5a6e78, 0xffa7b8c2},
    {SyntaxStyle::Annotation, 0xff8e3c8e, 0xffe3a6e3},
    {SyntaxStyle::CommentVar, 0xff1c6fb5, 0xff6ec1ff},
    {SyntaxStyle::RegionMarker, 0xff1c6fb5, 0xff6ec1ff},
    {SyntaxStyle::Information, 0xff8a6a00, 0xffe6c96a},
    {SyntaxStyle::Warning, 0xffb3261e, 0xffff8a80},
    {SyntaxStyle::Alert, 0xffb3261e, 0xffff8a80},
    {SyntaxStyle::Others, 0xff2e7031, 0xff8fcf8f},
    {SyntaxStyle::Error, 0xffb3261e, 0xffff8a80},
};
// A style added to the enum without a row here stops the build; inEnumOrder also relies on this
// size when it indexes the table.
static_assert(std::size(kRaw) == kSyntaxStyleCount, "a raw colour for every style");

// True when row i holds the style whose value is i. The size check alone would miss two swapped
// rows, which would give each style the other's colour, since lookups go by position and don't
// read the style field.
constexpr bool inEnumOrder()
{
    for (int i = 0; i < kSyntaxStyleCount; ++i) {
        if (static_cast<int>(kRaw[i].style) != i)
            return false;
    }
    return true;
}
static_assert(inEnumOrder(), "the raw colours stand in the styles' order");

}  // namespace

SyntaxColours defaultRawSyntaxColours(bool dark)
{
    SyntaxColours raw{};
    for (int i = 0; i < kSyntaxStyleCount; ++i)
        raw[static_cast<std::size_t>(i)] = dark ? kRaw[i].dark : kRaw[i].light;
    return raw;
}

SyntaxColours syntaxPaletteFor(const SyntaxColours& raw, bool dark)
{
    SyntaxColours wanted = raw;
    // Cleared in the copy before the palette is computed, so a Normal colour in the caller's array
    // never reaches the adjustment; the caller's array stays as it was.
    wanted[static_cast<std::size_t>(SyntaxStyle::Normal)] = kNone;
    return syntaxPalette(wanted, dark);
}

}  // namespace patch::ui
