#pragma once
// Cutting a row's text into the tokens the inline word diff compares: runs
// of word characters, runs of white space, and single other characters.

#include <QStringView>

#include <vector>

namespace patch {

// A token as a range of the text it was cut from, in UTF-16 units.
struct Token {
    int start = 0;
    int length = 0;
};

// Cuts `text` into tokens, which together give the text back exactly; false
// as soon as there would be more than `maxTokens`.
bool tokenizeWords(QStringView text, int maxTokens, std::vector<Token>& out);

}  // namespace patch
