#pragma once
// Appending text to an output buffer as UTF-8, without a temporary array
// per piece: the reports write a few strings for every file of a patch.

#include <QString>

#include <string>

namespace patch::tool {

// One code point (not a surrogate).
void appendUtf8(std::string& out, char32_t c);
// The UTF-8 form of `text`, byte for byte what QString::toUtf8() gives.
void appendUtf8(std::string& out, const QString& text);

}  // namespace patch::tool
