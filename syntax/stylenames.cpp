#include "syntax/stylenames.h"

#include <array>

namespace patch {

namespace {

// In the order of SyntaxStyle, which is the order of the definitions'
// default styles.
constexpr std::array<const char*, kSyntaxStyleCount> kNames = {
    "Normal", "Keyword", "Function", "Variable", "ControlFlow", "Operator", "BuiltIn", "Extension",
    "Preprocessor", "Attribute", "Char", "SpecialChar", "String", "VerbatimString", "SpecialString",
    "Import", "DataType", "DecVal", "BaseN", "Float", "Constant", "Comment", "Documentation",
    "Annotation", "CommentVar", "RegionMarker", "Information", "Warning", "Alert", "Others", "Error",
};

}  // namespace

QLatin1String syntaxStyleName(SyntaxStyle style)
{
    const auto i = static_cast<std::size_t>(style);
    return QLatin1String(i < kNames.size() ? kNames[i] : kNames[0]);
}

}  // namespace patch
