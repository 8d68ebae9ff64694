#pragma once
// The names of the syntax styles as the syntax definitions spell them, for
// listings and tests.

#include "materialize/rowstyles.h"

#include <QLatin1String>

namespace patch {

// "Normal", "Keyword", ... "Error"; "Normal" for a value out of range.
QLatin1String syntaxStyleName(SyntaxStyle style);

}  // namespace patch
