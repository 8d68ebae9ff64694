#pragma once
// A compiled find query: what the user typed, made ready to look for in the
// text of rows. Plain text, one line, no normalization: a tab matches a tab,
// and a hidden character (marked when painted) matches the same character.
//
// The query as given is cut to its first line (at the first line feed or
// carriage return: the text searched is one row, which holds neither) and
// then to kMaxQueryUnits units; either cut is flagged for the bar to show.
// A NUL is a character like any other: it matches a NUL in a row's text.
//
// Unless `caseSensitive`, query and text are compared after simple Unicode
// case folding, which maps one code point to one, so the folded text has
// the original's length and a match's start and length are the row text's
// own. A folding that would change a code point's UTF-16 length is not
// applied. With `wholeWord`, a match must begin where a token of the text
// begins and end where one begins or the text ends, the boundaries the word
// diff draws (materialize/wordtokens.h).

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <string>

namespace patch {

// The longest query searched, in UTF-16 units.
inline constexpr qsizetype kMaxQueryUnits = 1000;

struct FindOptions {
    bool caseSensitive = false;
    bool wholeWord = false;
};

class FindQuery {
public:
    FindQuery() = default;
    FindQuery(const QString& typed, FindOptions options);

    bool isEmpty() const { return m_folded.isEmpty(); }
    // The text searched for, after the cuts (not folded).
    const QString& text() const { return m_text; }
    bool cutAtLineEnd() const { return m_cutAtLineEnd; }
    bool cutAtBound() const { return m_cutAtBound; }
    const FindOptions& options() const { return m_options; }

    // Calls `found(start, length)` for each match in `text`, left to right;
    // matches do not overlap (the search goes on after a match's end).
    // Returns the number found. `found` may be empty.
    using Found = std::function<void(qsizetype start, qsizetype length)>;
    std::int64_t findIn(QStringView text, const Found& found) const;

    // The same over the bytes of an ASCII text, whose offsets are its
    // units'. The caller guarantees every byte is below 0x80.
    std::int64_t findInAscii(const char* data, qsizetype size, const Found& found) const;

    // Whether `data` may hold a match of a row's text: false only when its
    // bytes, read as they are, cannot (the key is ASCII, not in them in
    // either case, and every byte is ASCII, so no decoding or folding could
    // make one). A match across `data`'s end is the caller's to cover.
    bool mayMatchBytes(const char* data, qsizetype size) const;
    qsizetype keyBytes() const { return static_cast<qsizetype>(m_asciiKey.size()); }
    bool hasAsciiKey() const { return m_asciiKeyValid && !m_asciiKey.empty(); }

private:
    bool acceptedAt(QStringView text, qsizetype start) const;
    bool findInAsciiPlain(const char* data, qsizetype size) const;
    std::int64_t findInFolded(QStringView original, QStringView folded, const Found& found) const;

    QString m_text;
    QString m_folded;        // the text folded unless case-sensitive
    std::string m_asciiKey;  // the folded text as bytes, when it is ASCII
    bool m_asciiKeyValid = false;
    FindOptions m_options;
    bool m_cutAtLineEnd = false;
    bool m_cutAtBound = false;
};

// `text` with simple case folding applied unit by unit (a surrogate pair as
// one code point), into `out`, which gets text's length.
void foldSimple(QStringView text, QString& out);

}  // namespace patch
