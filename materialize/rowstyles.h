#pragma once
// The syntax colours of one file's rows: a table of its own beside the
// FileRows they were made for, since rows are shared read-only and shown
// before their colours arrive. Plain data: who colours (syntax/) and who
// paints (diffview/) meet here, and neither needs the other.
//
// Each row has two sides: the old one (its text as a context or removed
// line of the old file) and the new one (context or added). A removed row
// has only an old side, an added row only a new one; a context row has
// both, which may differ (each side of a hunk is coloured on its own). The
// unified layout paints a context row with its new side.
//
// A side's spans cover parts of the row's text, in order and without
// overlap; a unit not covered is Normal. Adjacent spans of one style are
// merged; a span longer than UINT16_MAX units is cut in several.

#include "materialize/filerows.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace patch {

// The styles a syntax definition gives its text, one for each default style
// the syntax definitions know, in their order; the painter chooses each
// one's colour from its theme's palette.
enum class SyntaxStyle : std::uint8_t {
    Normal,
    Keyword,
    Function,
    Variable,
    ControlFlow,
    Operator,
    BuiltIn,
    Extension,
    Preprocessor,
    Attribute,
    Char,
    SpecialChar,
    String,
    VerbatimString,
    SpecialString,
    Import,
    DataType,
    DecVal,
    BaseN,
    Float,
    Constant,
    Comment,
    Documentation,
    Annotation,
    CommentVar,
    RegionMarker,
    Information,
    Warning,
    Alert,
    Others,
    Error,
};
inline constexpr int kSyntaxStyleCount = static_cast<int>(SyntaxStyle::Error) + 1;

struct StyleSpan {
    std::int32_t start = 0;    // in UTF-16 units of the row's text
    std::uint16_t length = 0;  // > 0
    SyntaxStyle style = SyntaxStyle::Normal;
    std::uint8_t reserved = 0;
};
static_assert(sizeof(StyleSpan) == 8, "a span is 8 bytes");

enum class RowSide : std::uint8_t { Old = 0, New = 1 };

struct StyleSpanRange {
    const StyleSpan* first = nullptr;
    const StyleSpan* last = nullptr;  // one past the end
    const StyleSpan* begin() const { return first; }
    const StyleSpan* end() const { return last; }
    bool isEmpty() const { return first == last; }
    qsizetype size() const { return last - first; }
};

struct RowStyles {
    // The rows these colours were made for; a painter given styles whose
    // rows are not the ones it shows paints plain text.
    std::weak_ptr<const FileRows> rows;
    std::int32_t rowCount = 0;
    // The spans of row r's side s are spans[sideStart[2r+s] .. sideStart[2r+s+1]);
    // sideStart has 2 * rowCount + 1 entries (or none while empty).
    std::vector<std::uint32_t> sideStart;
    std::vector<StyleSpan> spans;

    bool madeFor(const std::shared_ptr<const FileRows>& shown) const
    {
        return shown && !rows.owner_before(shown) && !shown.owner_before(rows) && rowCount == shown->rows.size();
    }
    StyleSpanRange of(qsizetype row, RowSide side) const
    {
        const qsizetype at = 2 * row + static_cast<qsizetype>(side);
        if (row < 0 || row >= rowCount || at + 1 >= static_cast<qsizetype>(sideStart.size()))
            return {};
        return {spans.data() + sideStart[at], spans.data() + sideStart[at + 1]};
    }
};

}  // namespace patch
