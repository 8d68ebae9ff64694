// The compiled query and the search of one text. The folded text keeps the
// original's length (the invariant every match's start and length rely on,
// checked in foldSimple).

#include "search/findquery.h"

#include "materialize/wordtokens.h"
#include "scan/widebytes.h"

#include <QChar>

#include <cstring>

namespace patch {

namespace {

// Changes A to Z alone, the same mapping foldSimple applies below 0x80, so a text byte folded here
// can be compared with a byte of the folded key.
inline char asciiFolded(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Eight bytes at a time: no byte has its top bit set.
bool isAsciiBytes(const char* data, qsizetype size)
{
    // The memcpy lets a word be read at any alignment. With 19 bytes, two words cover 16 and the
    // second loop takes the last 3; an empty range counts as ASCII.
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

void foldSimple(QStringView text, QString& out)
{
    out.resize(text.size());
    QChar* to = out.data();
    const QChar* from = text.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = from[i].unicode();
        if (u < 0x80) {
            to[i] = QChar(u >= 'A' && u <= 'Z' ? char16_t(u - 'A' + 'a') : u);
            continue;
        }
        // The bound on i + 1 comes before the read of the second unit. A surrogate without its
        // partner falls through to the single-unit path below and still takes one place.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(from[i + 1].unicode())) {
            const char32_t cp = QChar::surrogateToUcs4(u, from[i + 1].unicode());
            const char32_t f = QChar::toCaseFolded(cp);
            if (QChar::requiresSurrogates(f)) {
                to[i] = QChar(QChar::highSurrogate(f));
                to[i + 1] = QChar(QChar::lowSurrogate(f));
            } else {
                // A pair whose folding fits one unit is copied as it stands, since writing one
                // unit would shift the offsets of all that follows.
                to[i] = from[i];
                to[i + 1] = from[i + 1];
            }
            ++i;
            continue;
        }
        const char32_t f = QChar::toCaseFolded(char32_t(u));
        to[i] = QChar::requiresSurrogates(f) ? from[i] : QChar(char16_t(f));
    }
    Q_ASSERT(out.size() == text.size());
}

FindQuery::FindQuery(const QString& typed, FindOptions options) : m_options(options)
{
    // The line cut comes first, so the bound applies to what is left of it: "ab\r\ncd" gives end
    // 2. A query that begins with a line break becomes empty and matches nothing.
    qsizetype end = typed.size();
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const char16_t u = typed.at(i).unicode();
        if (u == '\n' || u == '\r') {
            end = i;
            m_cutAtLineEnd = true;
            break;
        }
    }
    if (end > kMaxQueryUnits) {
        end = kMaxQueryUnits;
        // A cut never leaves half a surrogate pair.
        if (QChar::isHighSurrogate(typed.at(end - 1).unicode()))
            --end;
        m_cutAtBound = true;
    }
    m_text = typed.left(end);
    if (options.caseSensitive)
        m_folded = m_text;
    else
        foldSimple(m_text, m_folded);
    // The folded text is tested, not the typed one: a typed Kelvin sign (U+212A) folds to k and
    // still gives an ASCII key. An empty query leaves this flag true, which is why hasAsciiKey
    // also asks for a non-empty key.
    m_asciiKeyValid = true;
    for (QChar c : std::as_const(m_folded)) {
        if (c.unicode() >= 0x80) {
            m_asciiKeyValid = false;
            break;
        }
    }
    if (m_asciiKeyValid)
        m_asciiKey = m_folded.toStdString();
}

bool FindQuery::acceptedAt(QStringView text, qsizetype start) const
{
    if (!m_options.wholeWord)
        return true;
    const qsizetype end = start + m_folded.size();
    // The end of the text is tested first, so startsToken is not asked about a place past the last
    // unit.
    return startsToken(text, start) && (end == text.size() || startsToken(text, end));
}

// Places are found in the folded text but word boundaries are judged in the original, which works
// because both have the same length. The query must not be empty: with m at 0, an accepted match
// would not move `from` on.
std::int64_t FindQuery::findInFolded(QStringView original, QStringView folded, const Found& found) const
{
    std::int64_t count = 0;
    const qsizetype m = m_folded.size();
    qsizetype from = 0;
    while (from + m <= folded.size()) {
        const qsizetype at = folded.indexOf(m_folded, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        if (!acceptedAt(original, at)) {
            // A rejected place moves the search by one unit, as an acceptable match may overlap
            // it; an accepted one moves it by the whole length, so "aa" in "aaaa" is found at 0
            // and 2.
            from = at + 1;
            continue;
        }
        ++count;
        if (found)
            found(at, m);
        from = at + m;
    }
    return count;
}

std::int64_t FindQuery::findIn(QStringView text, const Found& found) const
{
    if (isEmpty() || text.size() < m_folded.size())
        return 0;
    if (m_options.caseSensitive)
        return findInFolded(text, text, found);
    // Reused by later calls on the same thread to save allocations. `found` runs while this buffer
    // is being searched, so it must not start another case-insensitive findIn on this thread.
    thread_local QString folded;
    foldSimple(text, folded);
    return findInFolded(text, folded, found);
}

std::int64_t FindQuery::findInAscii(const char* data, qsizetype size, const Found& found) const
{
    // An ASCII text folds to ASCII: a key that is not ASCII is never in it.
    if (isEmpty() || !m_asciiKeyValid || size < qsizetype(m_asciiKey.size()))
        return 0;
    const char* key = m_asciiKey.data();
    const auto m = static_cast<qsizetype>(m_asciiKey.size());
    const bool fold = !m_options.caseSensitive;
    const char first = key[0];
    const bool firstIsLetter = fold && first >= 'a' && first <= 'z';
    const char firstUpper = firstIsLetter ? static_cast<char>(first - 'a' + 'A') : first;
    std::int64_t count = 0;
    qsizetype i = 0;
    // The last place where the whole key fits: size 10 and key length 3 give 7. The size check
    // above keeps it from being negative.
    const qsizetype last = size - m;
    while (i <= last) {
        // The first unit is looked for with memchr, both cases of it.
        const char* p = static_cast<const char*>(std::memchr(data + i, first, static_cast<std::size_t>(last - i + 1)));
        // The other case is sought just in front of the first hit, so the earlier of the two wins
        // and matches stay in order. For key "ab" in "xAbab", the lower-case hit is at 3 and the
        // upper-case one at 1, so 1 is tried first.
        if (firstIsLetter) {
            const qsizetype upTo = p ? (p - data) : last + 1;
            const char* q = upTo > i ? static_cast<const char*>(std::memchr(data + i, firstUpper,
                                                                           static_cast<std::size_t>(upTo - i)))
                                     : nullptr;
            if (q)
                p = q;
        }
        if (!p)
            break;
        const qsizetype at = p - data;
        qsizetype k = 1;
        if (fold) {
            while (k < m && asciiFolded(data[at + k]) == key[k])
                ++k;
        } else {
            while (k < m && data[at + k] == key[k])
                ++k;
        }
        if (k < m) {
            i = at + 1;
            continue;
        }
        // Latin-1 gives one unit per byte, so `at` is valid in the converted text. The conversion
        // is put off until the whole key has matched, as it copies the full text.
        if (m_options.wholeWord && !acceptedAt(QString::fromLatin1(data, size), at)) {
            i = at + 1;
            continue;
        }
        ++count;
        if (found)
            found(at, m);
        i = at + m;
    }
    return count;
}

bool FindQuery::mayMatchBytes(const char* data, qsizetype size) const
{
    // Without an ASCII key the bytes alone rule nothing out.
    if (!hasAsciiKey())
        return true;
    qsizetype from = 0;
#ifdef QUILLMERE_SSE2
    // Sixteen places at a time: those where the key's first and last bytes
    // stand (either case of each), each checked whole; the bytes loaded are
    // looked at for a top bit on the way. The places from `from` on, and
    // the bytes there, are left to the plain loop.
    const auto m = static_cast<qsizetype>(m_asciiKey.size());
    const bool fold = !m_options.caseSensitive;
    const auto other = [fold](char c) { return fold && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    const char first = m_asciiKey.front();
    const char last = m_asciiKey.back();
    const __m128i f1 = _mm_set1_epi8(first);
    const __m128i f2 = _mm_set1_epi8(other(first));
    const __m128i l1 = _mm_set1_epi8(last);
    const __m128i l2 = _mm_set1_epi8(other(last));
    __m128i high = _mm_setzero_si128();
    // The second load ends at from + m - 1 + 16, which must stay within size. With size 40 and m
    // 5, blocks run at 0 and 16, and the plain loop gets the bytes from 32.
    for (; from + 16 + (m - 1) <= size; from += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + m - 1));
        high = _mm_or_si128(high, a);
        // Bit n is set when the key's first byte stands at from + n and its last byte m - 1
        // further on.
        auto places = static_cast<std::uint32_t>(_mm_movemask_epi8(
            _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(a, f1), _mm_cmpeq_epi8(a, f2)),
                          _mm_or_si128(_mm_cmpeq_epi8(b, l1), _mm_cmpeq_epi8(b, l2)))));
        while (places) {
            const char* at = data + from + lowestSetBit(places);
            qsizetype k = 0;
            while (k < m && (fold ? asciiFolded(at[k]) : at[k]) == m_asciiKey[std::size_t(k)])
                ++k;
            if (k == m)
                return true;
            // Clears the lowest set bit, so the next candidate is taken: 10100 becomes 10000 in
            // binary.
            places &= places - 1;
        }
    }
    // A non-ASCII byte may decode and fold to ASCII, as the Kelvin sign does to k, so it leaves a
    // match possible.
    if (_mm_movemask_epi8(high))
        return true;
#endif
    if (!isAsciiBytes(data + from, size - from))
        return true;
    return findInAsciiPlain(data + from, size - from);
}

// Tells whether the key occurs at all, so the two cases can be sought one after the other without
// regard to order. Whole-word boundaries are not looked at, which can give a true that the real
// search then turns down. The key must not be empty; mayMatchBytes sees to that through
// hasAsciiKey.
bool FindQuery::findInAsciiPlain(const char* data, qsizetype size) const
{
    const auto m = static_cast<qsizetype>(m_asciiKey.size());
    if (size < m)
        return false;
    const char* key = m_asciiKey.data();
    const bool fold = !m_options.caseSensitive;
    const char first = key[0];
    const bool twoCases = fold && first >= 'a' && first <= 'z';
    const char other = twoCases ? static_cast<char>(first - 'a' + 'A') : first;
    const qsizetype last = size - m;
    for (const char c : {first, other}) {
        qsizetype i = 0;
        while (i <= last) {
            const char* p = static_cast<const char*>(std::memchr(data + i, c, static_cast<std::size_t>(last - i + 1)));
            if (!p)
                break;
            const qsizetype at = p - data;
            qsizetype k = 1;
            while (k < m && (fold ? asciiFolded(data[at + k]) : data[at + k]) == key[k])
                ++k;
            if (k == m)
                return true;
            i = at + 1;
        }
        // With one case, `other` equals `first` and a second pass would repeat the first.
        if (!twoCases)
            break;
    }
    return false;
}

}  // namespace patch
