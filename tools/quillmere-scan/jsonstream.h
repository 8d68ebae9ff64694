#pragma once
// A JSON writer that streams to a file as it goes, in the toolkit's own
// indented form (four spaces a level, the same escapes), so a report of a
// large patch never exists as one document in memory. Keys are written in
// the order given; callers give them sorted, as the toolkit's objects are.
//
// The reports are ASCII: DEL and every character beyond ASCII are written
// as "\u" escapes (a character beyond the Basic Multilingual Plane as the
// escapes of its two surrogates), where the toolkit writes UTF-8. Text from
// a patch then reaches a terminal as printable ASCII only: no control,
// direction or invisible character, whatever the patch holds.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <string>
#include <vector>

namespace patch::tool {

class JsonStream {
public:
    explicit JsonStream(std::FILE* out);
    ~JsonStream();
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    void beginObject(const char* key = nullptr);
    void endObject();
    void beginArray(const char* key = nullptr);
    void endArray();

    void value(const char* key, const QString& text);
    void value(const char* key, qint64 number);
    void value(const char* key, int number) { value(key, static_cast<qint64>(number)); }
    void value(const char* key, bool flag);
    // An element of an array.
    void element(qint64 number) { value(nullptr, number); }

    void flush();

private:
    struct Level {
        bool object = false;
        bool empty = true;
    };
    void open(const char* key, char bracket, bool object);
    void close(char bracket);
    void beginValue(const char* key);
    void indent(std::size_t depth);
    void maybeFlush();

    std::FILE* m_out;
    std::string m_buffer;
    std::vector<Level> m_levels;
};

// Appends `text` as the body of a JSON string, escaped as the toolkit does
// and beyond ASCII as above.
void appendJsonEscaped(std::string& out, const QString& text);

// The toolkit's JSON text (UTF-8) with DEL and what lies beyond ASCII
// escaped as above.
QByteArray asciiJson(const QByteArray& json);

}  // namespace patch::tool
