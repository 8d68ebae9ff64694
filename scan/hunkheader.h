#pragma once
// The small hunk rules shared by the scanner and the materializer. They work
// on a line's bytes with one trailing carriage return already removed.

#include <QByteArray>

#include <cstdint>

namespace patch {

struct HunkHeader {
    bool ok = false;
    std::int32_t oldStart = 0;
    std::int32_t oldCount = 0;
    std::int32_t newStart = 0;
    std::int32_t newCount = 0;
    std::int32_t end = 0;  // index where the closing " @@" begins
};

struct HunkDigest;

// A hunk's digest as its header opens it: its ranges, and every line of
// both sides still to come.
HunkDigest digestOpenedBy(const HunkHeader& header);

// Starts with "@@ ".
inline bool looksLikeHunkHeader(const char* data, std::size_t size)
{
    return size >= 3 && data[0] == '@' && data[1] == '@' && data[2] == ' ';
}
inline bool looksLikeHunkHeader(const QByteArray& line) { return looksLikeHunkHeader(line.constData(), line.size()); }

// "@@ -" start [ "," count ] " +" start [ "," count ] " @@" and anything after.
HunkHeader parseHunkHeader(const char* data, std::size_t size);
inline HunkHeader parseHunkHeader(const QByteArray& line) { return parseHunkHeader(line.constData(), line.size()); }

// Starts with '+' or '-' and is neither "-- " nor "--".
bool isStrayChangeLine(const char* data, std::size_t size);
inline bool isStrayChangeLine(const QByteArray& line) { return isStrayChangeLine(line.constData(), line.size()); }

// Space, tab, vertical tab and form feed; a carriage return is not white space here.
// A Subversion "Property changes on: " line ends a section's hunks.
inline constexpr char kPropertyChanges[] = "Property changes on: ";

inline bool isSqueezeSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Drops leading and trailing white space and turns every inner run into one space.
QByteArray squeeze(const char* data, std::size_t size);
inline QByteArray squeeze(const QByteArray& bytes) { return squeeze(bytes.constData(), bytes.size()); }

// A line starting with a backslash and a space ("\ No newline at end of file").
inline bool isNoNewlineMarker(const char* data, std::size_t size) { return size >= 2 && data[0] == '\\' && data[1] == ' '; }
inline bool isNoNewlineMarker(const QByteArray& line) { return isNoNewlineMarker(line.constData(), line.size()); }

}  // namespace patch
