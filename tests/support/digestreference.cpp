/*
 * Checks the digests a scan stores for each hunk against a second, plainer computation. A file's
 * section is cut out of the patch, decoded and stripped of colours, then walked line by line, with
 * each hunk line handed to a fold function that adds its texts to the open digest.
 * compareVerdicts() does this with FNV-1a and sets the outcome beside the scanned digests, hunk by
 * hunk and file by file, while also matching the two hashes text by text. A generated patch full
 * of whitespace edits serves as input, and the same walk can count line shapes.
 */
#include "digestreference.h"

#include "scan/ansistrip.h"
#include "scan/bytes.h"
#include "scan/fnv.h"
#include "scan/hunkfold.h"
#include "scan/hunkheader.h"
#include "scan/linehash.h"
#include "scan/partdevice.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

#include "fixtures.h"

namespace patch::test {

namespace {

QByteArray withoutColours(QByteArrayView section)
{
    QByteArray out;
    ColourStripper stripper;
    for (const QByteArray& line : section.toByteArray().split('\n'))
        out += stripper.strip(QByteArrayView(line)).toByteArray() + '\n';
    // split() gives one piece more than there are line feeds, so the loop adds one too many:
    // "a\nb" becomes "a\nb\n" before the chop, and an empty section becomes "\n" and then empty
    // again.
    out.chop(1);
    return out;
}

// The three texts a hunk line's digests fold: as written, without its
// carriage return, and squeezed (none when that leaves nothing).
struct TierTexts {
    QByteArray raw, bare, squeezed;
};

TierTexts tierTexts(const QByteArray& text)
{
    TierTexts t;
    t.raw = text;
    // Only one carriage return comes off: "x\r\r" has the bare text "x\r".
    t.bare = text.endsWith('\r') ? text.chopped(1) : text;
    t.squeezed = squeeze(t.bare);
    return t;
}

// The hash is a parameter so that both hashes fold exactly the same texts under the same rules. A
// context line has both sides set and goes into the old and the new digests alike.
template <typename Hash>
void foldTiers(HunkDigest& d, const QByteArray& text, bool oldSide, bool newSide, Hash hash)
{
    const TierTexts t = tierTexts(text);
    const auto fold = [&](LineDigest& raw, LineDigest& cr, LineDigest& sq) {
        raw.foldHash(hash(t.raw));
        cr.foldHash(hash(t.bare));
        // A line with nothing left after squeezing adds nothing to the squeezed digests, so adding
        // or removing such a line does not set their two sides apart.
        if (!t.squeezed.isEmpty())
            sq.foldHash(hash(t.squeezed));
    };
    if (oldSide)
        fold(d.rawOld, d.crOld, d.squeezedOld);
    if (newSide)
        fold(d.rawNew, d.crNew, d.squeezedNew);
}

std::uint64_t lineHashOf(const QByteArray& text) { return textHash(text.constData(), static_cast<std::size_t>(text.size())); }

std::uint64_t fnvOf(const QByteArray& text) { return fnv1aReference(text.constData(), static_cast<std::size_t>(text.size())); }

// The verdicts as the scan draws them from a file's digests.
struct Verdicts {
    // Each verdict starts true and one unequal hunk turns it false for good. An empty list
    // therefore yields three true verdicts, which a caller has to rule out itself.
    bool raw = true, cr = true, squeezed = true;
    bool operator==(const Verdicts& o) const { return raw == o.raw && cr == o.cr && squeezed == o.squeezed; }
};

template <typename Digests>
Verdicts verdictsOf(const Digests& digests)
{
    Verdicts v;
    for (const HunkDigest& d : digests) {
        v.raw = v.raw && d.rawOld == d.rawNew;
        v.cr = v.cr && d.crOld == d.crNew;
        v.squeezed = v.squeezed && d.squeezedOld == d.squeezedNew;
    }
    return v;
}

}  // namespace

// Sorts a line by what squeezing does to it: nothing at all is Plain, loss of the leading blanks
// alone is Indented, and anything else is Irregular. The caller takes the carriage return off
// first.
LineShape shapeByDefinition(const QByteArray& bare)
{
    qsizetype lead = 0;
    while (lead < bare.size() && isSqueezeSpace(bare[lead]))
        ++lead;
    const QByteArray squeezed = squeeze(bare);
    LineShape shape;
    if (lead == 0 && squeezed == bare)
        return shape;
    if (lead == 0 || squeezed != bare.mid(lead)) {
        shape.kind = ShapeKind::Irregular;
        return shape;
    }
    shape.kind = ShapeKind::Indented;
    shape.indent = static_cast<std::size_t>(lead);
    const QByteArray indentation = bare.left(lead);
    // Past 64 blanks only the length is reported and indentByte keeps its default. The same holds
    // for a mixed indent: two spaces and a tab give indent 3 and no byte, while two tabs give
    // indent 2 and '\t'.
    if (lead > 64)
        return shape;
    if (indentation == QByteArray(lead, ' '))
        shape.indentByte = ' ';
    else if (indentation == QByteArray(lead, '\t'))
        shape.indentByte = '\t';
    return shape;
}

// Builds one digest per complete hunk, in section order. The counts left in the open digest, not
// the look of the next line, decide where a hunk ends. A hunk whose counts are not used up by the
// end of the section is left out of the result.
QList<HunkDigest> walkHunks(QByteArrayView section, const TextFold& fold, ShapeCounts* shapes)
{
    QList<HunkDigest> out;
    HunkDigest open;
    bool inHunk = false;
    bool lastOld = false, lastNew = false;  // the sides of the hunk's last line
    for (qsizetype at = 0; at < section.size();) {
        qsizetype lf = section.indexOf('\n', at);
        const qsizetype end = lf < 0 ? section.size() : lf;
        const QByteArray line = section.sliced(at, end - at).toByteArray();
        // Steps over the line feed. For a last line without one this lands past the end, which
        // also stops the loop, and a final line feed starts no extra empty line.
        at = end + 1;
        const QByteArrayView l = withoutCr(line);
        // A no-newline marker counts on the side of the line before it,
        // also right after the hunk's last line.
        if (isNoNewlineMarker(l.data(), static_cast<std::size_t>(l.size()))) {
            if (inHunk) {
                foldNoNewline(open, lastOld, lastNew);
                continue;
            }
            // The hunk was closed by its last line, so its digest is already in the list and is
            // amended there. Clearing the sides afterwards lets only one marker count after a
            // closed hunk.
            if (!out.isEmpty() && (lastOld || lastNew)) {
                foldNoNewline(out.last(), lastOld, lastNew);
                lastOld = lastNew = false;
                continue;
            }
        }
        // Has to come after the marker test, which still needs the sides of the previous line.
        // From here on, a line that is not folded leaves both false, so a marker after it counts
        // for no closed hunk.
        lastOld = lastNew = false;
        if (inHunk) {
            // A line that is empty apart from a carriage return is taken as a context line whose
            // leading space was lost; it counts on both sides and folds an empty text.
            const char c = l.isEmpty() ? ' ' : l.front();
            const bool oldSide = c == ' ' || c == '-';
            const bool newSide = c == ' ' || c == '+';
            // A line belongs to the hunk only if each side it counts on still has room. With 0 old
            // and 1 new line left, "+x" fits but " x" does not.
            if ((oldSide || newSide) && (!oldSide || open.oldLeft >= 1) && (!newSide || open.newLeft >= 1)) {
                open.oldLeft -= oldSide ? 1 : 0;
                open.newLeft -= newSide ? 1 : 0;
                open.removed += c == '-' ? 1 : 0;
                open.added += c == '+' ? 1 : 0;
                const QByteArray text = l.isEmpty() ? QByteArray() : line.mid(1);
                if (shapes) {
                    switch (shapeByDefinition(text.endsWith('\r') ? text.chopped(1) : text).kind) {
                    case ShapeKind::Plain: ++shapes->plain; break;
                    case ShapeKind::Indented: ++shapes->indented; break;
                    case ShapeKind::Irregular: ++shapes->irregular; break;
                    }
                }
                fold(open, text, oldSide, newSide);
                lastOld = oldSide;
                lastNew = newSide;
                // With two lines left on each side, " a", "-b", "+c" bring the old/new counts to
                // 1/1, 0/1 and 0/0, and the hunk closes on the third line.
                if (open.oldLeft == 0 && open.newLeft == 0) {
                    out.append(open);
                    inHunk = false;
                }
                continue;
            }
            // The line does not fit, so the unfinished hunk is dropped without being appended, and
            // the same line is then tried as a header.
            inHunk = false;
        }
        if (looksLikeHunkHeader(l.data(), static_cast<std::size_t>(l.size()))) {
            const HunkHeader h = parseHunkHeader(l.data(), static_cast<std::size_t>(l.size()));
            // A header with both counts at zero has no lines to fold, so it opens no hunk and adds
            // no digest.
            if (h.ok && (h.oldCount >= 1 || h.newCount >= 1)) {
                open = digestOpenedBy(h);
                inHunk = true;
            }
        }
    }
    return out;
}

QByteArray sectionAsRead(const QByteArray& patch, const ScanOutcome& outcome, const DiffFile& file)
{
    QByteArray section = patch.mid(file.sectionStart, file.sectionEnd - file.sectionStart);
    // For an encoded part the section's offsets are positions in the decoded stream, not in the
    // patch, so the slice above is replaced by a read through the decoding device.
    if (file.mimePart().isEncoded()) {
        QBuffer raw;
        raw.setData(patch);
        raw.open(QIODevice::ReadOnly);
        DecodedPartDevice decoded(&raw, file.mimePart());
        decoded.seek(file.sectionStart);
        section = decoded.read(file.sectionEnd - file.sectionStart);
    }
    // Colours come off after decoding, since the escape sequences can only be recognised in the
    // decoded bytes.
    if (outcome.coloured)
        section = withoutColours(section);
    return section;
}

void foldByDefinition(HunkDigest& d, const QByteArray& text, bool oldSide, bool newSide)
{
    foldTiers(d, text, oldSide, newSide, lineHashOf);
}

std::uint64_t fnv1aReference(const char* data, std::size_t size)
{
    std::uint64_t h = kFnvBasis;
    for (std::size_t i = 0; i < size; ++i) {
        // The cast matters for bytes from 0x80 up: a signed char would be sign-extended and flip
        // the upper bits of the hash as well. The XOR comes before the multiplication, and the
        // product wraps at 64 bits.
        h ^= static_cast<unsigned char>(data[i]);
        h *= kFnvPrime;
    }
    return h;
}

void foldByFnv(HunkDigest& d, const QByteArray& text, bool oldSide, bool newSide)
{
    foldTiers(d, text, oldSide, newSide, fnvOf);
}

// A file of the texts the digests meet in code: indentation by spaces and
// tabs, lines longer than a block, blanks at the end, carriage returns.
static QByteArray whitespaceFile(QRandomGenerator& random, int lines)
{
    // Repeated entries weight the draw: two of nine indents are empty. The bounds passed to
    // bounded() below are the lengths of these tables and must change with them.
    static const char* const kIndents[] = {"", "", "    ", "\t", "\t\t", "  \t", "        ", "\f", " "};
    static const char* const kWords[] = {"return", "value", "x", "=", "f(a,", "b);", "//", "int", "{", "}"};
    static const char* const kEnds[] = {"\n", "\n", "\n", "\n", "\r\n", "\r\n", " \n", "\t\n", "  \r\n", "\r\r\n"};
    QByteArray out;
    for (int i = 0; i < lines; ++i) {
        QByteArray line = kIndents[random.bounded(9)];
        const int words = static_cast<int>(random.bounded(14));
        for (int w = 0; w < words; ++w) {
            if (w > 0)
                line += random.bounded(20) == 0 ? "  " : (random.bounded(30) == 0 ? "\t" : " ");
            line += kWords[random.bounded(10)];
        }
        // Eight draws in twelve take the plain line feed outright and the rest pick from the
        // table, where four of ten are plain too, so about 80% of lines end in a bare "\n".
        out += line + kEnds[random.bounded(12) < 8 ? 0 : random.bounded(10)];
    }
    return out;
}

// Changes a file the ways a whitespace-heavy edit does: re-indents, adds or
// drops carriage returns and trailing blanks, doubles spaces, edits words.
static QByteArray edited(QRandomGenerator& random, const QByteArray& file)
{
    // Carriage returns stay on their lines. The empty piece after the final line feed can be
    // edited as well, which leaves the file without a newline at its end.
    QList<QByteArray> lines = file.split('\n');
    for (QByteArray& line : lines) {
        // Six of the forty values change the line, so about 85% of lines stay as they were and the
        // diff keeps context between its changes.
        switch (random.bounded(40)) {
        case 0: line.prepend('\t'); break;
        case 1: line = line.trimmed(); break;
        case 2: line += '\r'; break;
        case 3: line.replace(' ', "  "); break;
        case 4: line.replace("value", "result"); break;
        case 5: line += "  "; break;
        default: break;
        }
    }
    return lines.join('\n');
}

// Commits twelve generated files, rewrites them with edits and returns the diff of the working
// tree. An empty result means that a git step failed, so a caller should check for it before
// comparing anything.
QByteArray whitespaceHeavyPatch()
{
    GitRepo repo;
    if (!repo.isValid())
        return {};
    // The fixed seed makes each run draw the same texts and edits.
    QRandomGenerator random(14);
    QList<QByteArray> files;
    for (int i = 0; i < 12; ++i) {
        files.append(whitespaceFile(random, 400));
        repo.write(QStringLiteral("src/file%1.c").arg(i), files.last());
    }
    if (!repo.commitAll(QStringLiteral("Before")))
        return {};
    for (int i = 0; i < files.size(); ++i)
        repo.write(QStringLiteral("src/file%1.c").arg(i), edited(random, files[i]));
    bool ok = false;
    const QByteArray patch = repo.git({QStringLiteral("diff"), QStringLiteral("--unified=2")}, &ok);
    return ok ? patch : QByteArray();
}


VerdictComparison compareVerdicts(const QByteArray& patch, const ScanOutcome& outcome)
{
    VerdictComparison c;
    // Every text met, under each hash: a partition the other hash must
    // draw the same, one value to one value.
    QHash<std::uint64_t, std::uint64_t> fnvToLine;
    QHash<std::uint64_t, std::uint64_t> lineToFnv;
    const auto problem = [&](const QString& what) {
        if (c.firstProblems.size() < 10)
            c.firstProblems.append(what);
    };
    // Records the pair of hashes of a text met for the first time. If two texts share a line hash
    // but differ in FNV, the second finds its line hash known and its FNV value unknown, and
    // counts as a mismatch. A pair already on record passes without being counted again.
    const auto meet = [&](const QByteArray& text) {
        const std::uint64_t fnv = fnvOf(text);
        const std::uint64_t line = lineHashOf(text);
        const auto a = fnvToLine.constFind(fnv);
        const auto b = lineToFnv.constFind(line);
        if (a == fnvToLine.cend() && b == lineToFnv.cend()) {
            fnvToLine.insert(fnv, line);
            lineToFnv.insert(line, fnv);
            ++c.texts;
        } else if (a == fnvToLine.cend() || b == lineToFnv.cend() || a.value() != line || b.value() != fnv) {
            ++c.lineMismatches;
            problem(QStringLiteral("text %1 is told apart by one hash only").arg(QString::fromLatin1(text.toHex())));
        }
    };
    // Used as the fold of the walk, so each hunk line is checked text by text and also folded by
    // FNV into the digest compared later.
    const TextFold fold = [&](HunkDigest& d, const QByteArray& text, bool oldSide, bool newSide) {
        const TierTexts t = tierTexts(text);
        ++c.lines;
        meet(t.raw);
        meet(t.bare);
        if (!t.squeezed.isEmpty())
            meet(t.squeezed);
        foldByFnv(d, text, oldSide, newSide);
    };
    const auto equalSides = [&](const HunkDigest& d) {
        c.equalSides += (d.rawOld == d.rawNew) + (d.crOld == d.crNew) + (d.squeezedOld == d.squeezedNew);
    };
    for (const DiffFile& f : outcome.files) {
        if (f.truncated || f.binary)
            continue;
        const QList<HunkDigest> fnv = walkHunks(sectionAsRead(patch, outcome, f), fold);
        const QList<HunkDigest>& scanned = f.hunkDigests();
        // With different numbers of hunks, equal indexes need not mean the same hunk, so the file
        // is counted as unwalked and not compared.
        if (fnv.size() != scanned.size()) {
            ++c.unwalked;
            continue;
        }
        for (qsizetype i = 0; i < fnv.size(); ++i) {
            const HunkDigest& a = fnv[i];
            const HunkDigest& b = scanned[i];
            // Digests made with different hashes cannot be compared by value. What must agree is
            // whether the old side equals the new one, at each of the three tiers.
            const bool sameTiers = (a.rawOld == a.rawNew) == (b.rawOld == b.rawNew)
                && (a.crOld == a.crNew) == (b.crOld == b.crNew)
                && (a.squeezedOld == a.squeezedNew) == (b.squeezedOld == b.squeezedNew);
            equalSides(a);
            if (!sameTiers) {
                ++c.hunkMismatches;
                problem(QStringLiteral("%1: hunk %2 compares otherwise").arg(f.displayPath()).arg(i));
            }
        }
        c.hunks += fnv.size();
        // Without hunks all three verdicts would be true by default and the file would count among
        // those with a verdict.
        if (scanned.isEmpty())
            continue;
        ++c.files;
        const Verdicts old = verdictsOf(fnv);
        // Checked apart from the hunks because a file's verdict can hide a mismatch: once one hunk
        // differs at a tier, another hunk judged differently there no longer changes the result.
        if (!(old == verdictsOf(scanned))) {
            ++c.fileMismatches;
            problem(QStringLiteral("%1: its verdict differs").arg(f.displayPath()));
        }
        c.verdictFiles += old.raw || old.cr || old.squeezed;
    }
    return c;
}

// Takes the file and line of the calling test so that a failure is reported there, with the first
// problems joined into its message.
void expectSameVerdicts(const QByteArray& patch, const ScanOutcome& outcome, const char* file, int line)
{
    const VerdictComparison c = compareVerdicts(patch, outcome);
    if (!c.same())
        QTest::qFail(qPrintable(QStringLiteral("the line hash draws other verdicts than FNV-1a: ")
                                + c.firstProblems.join(QLatin1String("; "))),
                     file, line);
}

}  // namespace patch::test
