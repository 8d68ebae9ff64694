/*
 * Turns the store of viewed marks into text and back, merges toggles into it and trims it to its
 * limits. The text is a fixed first line, then for each patch a "P" line followed by its mark
 * lines, so a mark belongs to the patch line above it. Fields are split at spaces, which works
 * because paths are percent-encoded. The size functions must count exactly what the append
 * functions write, since boundViewedStore relies on them instead of producing the text; a change
 * to one side needs the same change on the other.
 */
#include "marks/viewedstore.h"

#include <QList>

#include <algorithm>

namespace patch {

namespace {

const QByteArray kFirstLine = QByteArrayLiteral("quillmere-viewed 1");

// Whole decimal digits, nothing else, at most 18 of them (no overflow).
bool parseDecimal(const QByteArray& field, qint64* value)
{
    if (field.isEmpty() || field.size() > 18)
        return false;
    qint64 v = 0;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// Exactly 16 lower-case digits, the form appendMarkLine writes; upper case is refused.
bool parseHexDigest(const QByteArray& field, std::uint64_t* value)
{
    if (field.size() != 16)
        return false;
    std::uint64_t v = 0;
    for (const char c : field) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        v = v << 4 | std::uint64_t(digit);
    }
    *value = v;
    return true;
}

// A percent-encoded path; empty (a record to skip) when it holds no path.
QString parsePath(const QByteArray& field)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(field));
}

QByteArray pathField(const QString& path)
{
    return path.toUtf8().toPercentEncoding();
}

// The number of characters of `v` in decimal.
int decimalWidth(qint64 v)
{
    // A minus sign takes a character too, so negative numbers are measured from their real text.
    // The loop below handles the rest: 150 is divided twice and gives 3.
    if (v < 0)
        return int(QByteArray::number(v).size());
    int width = 1;
    for (; v >= 10; v /= 10)
        ++width;
    return width;
}

// The length of a path's field: percent-encoding keeps letters, digits and
// "-._~" and writes every other byte as three characters.
qint64 pathFieldSize(const QString& path)
{
    qint64 size = 0;
    for (const char c : path.toUtf8()) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                          || c == '.' || c == '_' || c == '~';
        size += kept ? 1 : 3;
    }
    return size;
}

void appendMarkLine(QByteArray& out, const ViewedMark& m)
{
    out += QByteArray::number(m.time);
    out += m.viewed ? " 1 " : " 0 ";
    out += QByteArray::number(m.digestVersion);
    out += ' ';
    // Padded because the parser wants 16 digits: a digest of 255 is written as "00000000000000ff".
    out += QByteArray::number(qulonglong(m.digest), 16).rightJustified(16, '0');
    out += ' ';
    out += pathField(m.displayPath);
    out += '\n';
}

void appendPatchLine(QByteArray& out, const PatchMarks& p)
{
    out += "P ";
    out += QByteArray::number(p.opened);
    out += ' ';
    out += pathField(p.patch);
    out += '\n';
}

// What appendMarkLine and appendPatchLine add, counted without writing.
qint64 markLineSize(const ViewedMark& m)
{
    // In order: time, the viewed flag with a space on each side, version, space, digest, space,
    // path, line end. Time 1000, version 1 and a path field of 9 make 4 + 3 + 1 + 1 + 16 + 1 + 9 +
    // 1 = 36.
    return decimalWidth(m.time) + 3 + decimalWidth(m.digestVersion) + 1 + 16 + 1 + pathFieldSize(m.displayPath) + 1;
}

qint64 patchLineSize(const PatchMarks& p)
{
    return 2 + decimalWidth(p.opened) + 1 + pathFieldSize(p.patch) + 1;
}

// May leave the mark partly filled when it returns false, so the caller has to discard it then.
// The version is limited to 255 because it is narrowed to eight bits below.
bool parseMark(const QList<QByteArray>& f, ViewedMark* m)
{
    qint64 time = 0, version = 0;
    if (f.size() != 5 || !parseDecimal(f[0], &time) || (f[1] != "0" && f[1] != "1")
        || !parseDecimal(f[2], &version) || version > 255 || !parseHexDigest(f[3], &m->digest))
        return false;
    m->displayPath = parsePath(f[4]);
    m->time = time;
    m->viewed = f[1] == "1";
    m->digestVersion = std::uint8_t(version);
    return !m->displayPath.isEmpty();
}

// Viewed flag and time are left out: they are what a toggle changes, while path, digest and
// version say which content it is about.
bool sameFile(const ViewedMark& a, const ViewedMark& b)
{
    return a.digest == b.digest && a.digestVersion == b.digestVersion && a.displayPath == b.displayPath;
}

qint64 textSize(const PatchMarks& p)
{
    qint64 bytes = patchLineSize(p);
    for (const ViewedMark& m : p.marks)
        bytes += markLineSize(m);
    return bytes;
}

}  // namespace

ParsedStore parseViewedStore(const QByteArray& bytes)
{
    ParsedStore parsed;
    qsizetype at = bytes.indexOf('\n');
    // The whole line has to match and end in a line break. Otherwise understood stays false, which
    // keeps the caller from writing over the file.
    if (at < 0 || bytes.left(at) != kFirstLine)
        return parsed;
    parsed.understood = true;
    PatchMarks* current = nullptr;
    // At the top of each round, at is the line break before the next line. A last line without a
    // break sets it to the size and ends the loop.
    while (at < bytes.size()) {
        const qsizetype start = at + 1;
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        at = end;
        if (end == start)
            continue;
        const QList<QByteArray> f = bytes.mid(start, end - start).split(' ');
        if (f[0] == "P") {
            qint64 opened = 0;
            const QString patch = f.size() == 3 && parseDecimal(f[1], &opened) ? parsePath(f[2]) : QString();
            if (patch.isEmpty()) {
                ++parsed.skippedLines;
                current = nullptr;  // its marks go with it
                continue;
            }
            parsed.store.patches.push_back({patch, opened, {}});
            // Taken anew after every push_back, since growing the vector may move its elements and
            // leave the old pointer dangling.
            current = &parsed.store.patches.back();
            continue;
        }
        ViewedMark mark;
        if (!current || !parseMark(f, &mark)) {
            ++parsed.skippedLines;
            continue;
        }
        current->marks.push_back(std::move(mark));
    }
    return parsed;
}

QByteArray viewedStoreText(const ViewedStore& store)
{
    QByteArray text = kFirstLine + '\n';
    for (const PatchMarks& p : store.patches) {
        appendPatchLine(text, p);
        for (const ViewedMark& m : p.marks)
            appendMarkLine(text, m);
    }
    return text;
}

// The first entry with this key wins, as in mergeViewedChanges, so both work on the same one. The
// pointer is good only until the list of patches changes.
const PatchMarks* marksOfPatch(const ViewedStore& store, const QString& patch)
{
    for (const PatchMarks& p : store.patches)
        if (p.patch == patch)
            return &p;
    return nullptr;
}

void mergeViewedChanges(ViewedStore& store, const QString& patch, qint64 opened,
                        const std::vector<ViewedMark>& changes)
{
    auto it = std::find_if(store.patches.begin(), store.patches.end(),
                           [&](const PatchMarks& p) { return p.patch == patch; });
    if (it == store.patches.end()) {
        // Just opening a patch does not create an entry; that takes at least one toggle.
        if (changes.empty())
            return;
        store.patches.push_back({patch, opened, {}});
        it = store.patches.end() - 1;
    }
    // Never moves back, so a viewer that saves late with an older time does not make the patch
    // look less recent.
    it->opened = std::max(it->opened, opened);
    std::vector<ViewedMark>& marks = it->marks;
    for (const ViewedMark& change : changes) {
        auto kept = std::find_if(marks.begin(), marks.end(), [&](const ViewedMark& m) { return sameFile(m, change); });
        if (kept == marks.end())
            marks.push_back(change);
        else if (change.time >= kept->time)
            *kept = change;
    }
}

void boundViewedStore(ViewedStore& store, int maxPatches, qint64 maxBytes)
{
    std::vector<PatchMarks>& patches = store.patches;
    // Most recently opened first, so that cutting the tail drops the patches left alone the
    // longest.
    std::stable_sort(patches.begin(), patches.end(),
                     [](const PatchMarks& a, const PatchMarks& b) { return a.opened > b.opened; });
    if (int(patches.size()) > maxPatches)
        patches.resize(size_t(std::max(0, maxPatches)));
    qint64 bytes = kFirstLine.size() + 1;
    size_t kept = 0;
    // Stops at the first patch that does not fit, even if an older one would. With a limit of 1000
    // and sizes 400, 700 and 50, the count goes 19, 419, then 1119 is too much, so only the first
    // is kept.
    for (; kept < patches.size(); ++kept) {
        const qint64 size = textSize(patches[kept]);
        if (bytes + size > maxBytes)
            break;
        bytes += size;
    }
    if (kept > 0 || patches.empty()) {
        patches.resize(kept);
        return;
    }
    // The most recent patch alone is over the bytes: its latest marks stay,
    // marks taken off before any that are on.
    patches.resize(1);
    std::vector<ViewedMark>& marks = patches.front().marks;
    // Viewed marks come first and, within each group, the newest, so the cut below takes old
    // unviewed marks before anything else.
    std::stable_sort(marks.begin(), marks.end(), [](const ViewedMark& a, const ViewedMark& b) {
        return a.viewed != b.viewed ? a.viewed : a.time > b.time;
    });
    // The patch's own line is counted before its marks. If that already passes the limit, no mark
    // fits and the store ends up empty.
    bytes += patchLineSize(patches.front());
    size_t fits = 0;
    for (; fits < marks.size(); ++fits) {
        const qint64 line = markLineSize(marks[fits]);
        if (bytes + line > maxBytes)
            break;
        bytes += line;
    }
    marks.resize(fits);
    if (bytes > maxBytes)
        patches.clear();  // not even its own line fits
}

}  // namespace patch
