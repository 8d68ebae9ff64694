/*
 * Walks two outcomes in parallel and turns the first mismatch into one line of text.
 * outcomeDifference compares the top-level fields and the list sizes, then each file with its hunk
 * digests, then each commit, all through one Differ that holds the current position and the
 * message. The size checks must run before the loops: the loops index both outcomes with the same
 * number and rely on a recorded size mismatch to keep them from starting.
 */
#include "outcomediff.h"

namespace patch::test {

namespace {

// Collects the first difference; later comparisons are skipped.
class Differ {
public:
    template <typename T>
    void field(const char* name, const T& a, const T& b)
    {
        // m_found serves as both message and flag: a recorded message holds at least the ": "
        // after the name, so it is never empty. The two-argument arg fills both places in one
        // pass, so a "%2" inside the first value stays as it is, and it acts on the literal alone,
        // not on the prefix.
        if (m_found.isEmpty() && !(a == b))
            m_found = m_where + QLatin1String(name) + QStringLiteral(": %1 vs %2").arg(text(a), text(b));
    }
    // The field name is appended directly, so the prefix has to end in a space: "file 2 hunk 0 "
    // gives "file 2 hunk 0 crOld: ...". Until the first call it is empty, and top-level fields
    // print their bare names.
    void at(const QString& where) { m_where = where; }
    bool found() const { return !m_found.isEmpty(); }
    QString result() const { return m_found; }

private:
    // Quotes make an empty string or an outer space visible in the message.
    static QString text(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }
    static QString text(const SmallText& s) { return text(s.text()); }
    static QString text(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
    static QString text(FileStatus s) { return QString::number(int(s)); }
    static QString text(const MimePart& p)
    {
        // The charset goes in last, so no later arg call can take a percent sign in it for a place
        // marker.
        return QStringLiteral("{%1, %2, %3, %4}").arg(p.rawStart).arg(p.rawEnd).arg(int(p.encoding)).arg(p.charset);
    }
    static QString text(const LineDigest& d) { return QStringLiteral("{%1, %2}").arg(d.hash).arg(d.lines); }
    static QString text(const QList<int>& l)
    {
        QStringList parts;
        for (const int i : l)
            parts.append(QString::number(i));
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // Takes the values without an overload of their own, such as integers: an exact template match
    // beats a conversion to bool, so 3 prints as 3 and not as true. A field of a type that
    // QString::number does not accept needs its own overload above.
    template <typename T>
    static QString text(const T& v)
    {
        return QString::number(v);
    }

    QString m_where;
    QString m_found;
};

// The order of the calls picks the field that is named: when both rawOld and oldStart differ, only
// rawOld is reported.
void compareDigest(Differ& d, const HunkDigest& x, const HunkDigest& y)
{
    d.field("rawOld", x.rawOld, y.rawOld);
    d.field("rawNew", x.rawNew, y.rawNew);
    d.field("crOld", x.crOld, y.crOld);
    d.field("crNew", x.crNew, y.crNew);
    d.field("squeezedOld", x.squeezedOld, y.squeezedOld);
    d.field("squeezedNew", x.squeezedNew, y.squeezedNew);
    d.field("oldLeft", x.oldLeft, y.oldLeft);
    d.field("newLeft", x.newLeft, y.newLeft);
    d.field("oldStart", x.oldStart, y.oldStart);
    d.field("oldCount", x.oldCount, y.oldCount);
    d.field("newStart", x.newStart, y.newStart);
    d.field("newCount", x.newCount, y.newCount);
    d.field("added", x.added, y.added);
    d.field("removed", x.removed, y.removed);
    d.field("signedLines", x.signedLines, y.signedLines);
}

void compareFile(Differ& d, const DiffFile& x, const DiffFile& y)
{
    d.field("oldPath", x.oldPath(), y.oldPath());
    d.field("newPath", x.newPath(), y.newPath());
    d.field("displayPath", x.displayPath(), y.displayPath());
    d.field("status", x.status, y.status);
    d.field("commitIndex", x.commitIndex, y.commitIndex);
    d.field("binary", x.binary, y.binary);
    d.field("similarity", x.similarity, y.similarity);
    d.field("added", x.added, y.added);
    d.field("removed", x.removed, y.removed);
    d.field("lineEndingOnly", x.lineEndingOnly, y.lineEndingOnly);
    d.field("whitespaceOnly", x.whitespaceOnly, y.whitespaceOnly);
    d.field("truncated", x.truncated, y.truncated);
    d.field("noTextChanges", x.noTextChanges, y.noTextChanges);
    d.field("oldMode", x.oldMode, y.oldMode);
    d.field("newMode", x.newMode, y.newMode);
    d.field("oldSubmoduleCommit", x.oldSubmoduleCommit(), y.oldSubmoduleCommit());
    d.field("newSubmoduleCommit", x.newSubmoduleCommit(), y.newSubmoduleCommit());
    d.field("symlink", x.symlink, y.symlink);
    d.field("sectionStart", x.sectionStart, y.sectionStart);
    d.field("sectionEnd", x.sectionEnd, y.sectionEnd);
    d.field("hunkCount", x.hunkCount, y.hunkCount);
    d.field("contentDigest", x.contentDigest, y.contentDigest);
    // Compares the counts only; the caller compares the digests one by one, and this check is what
    // lets it use one index for both lists.
    d.field("hunkDigests", x.hunkDigests().size(), y.hunkDigests().size());
    d.field("note", x.note(), y.note());
    d.field("mimePart", x.mimePart(), y.mimePart());
    d.field("oldBinarySize", x.oldBinarySize(), y.oldBinarySize());
    d.field("newBinarySize", x.newBinarySize(), y.newBinarySize());
}

}  // namespace

QString outcomeDifference(const ScanOutcome& a, const ScanOutcome& b)
{
    Differ d;
    d.field("failed", a.failed, b.failed);
    d.field("message", a.message, b.message);
    d.field("cancelled", a.cancelled, b.cancelled);
    d.field("coloured", a.coloured, b.coloured);
    d.field("patchSize", a.patchSize, b.patchSize);
    d.field("modifiedMs", a.modifiedMs, b.modifiedMs);
    d.field("contentDigestVersion", int(a.contentDigestVersion), int(b.contentDigestVersion));
    d.field("stamp.known", a.stamp.known, b.stamp.known);
    d.field("stamp.device", a.stamp.device, b.stamp.device);
    d.field("stamp.inode", a.stamp.inode, b.stamp.inode);
    d.field("stamp.size", a.stamp.size, b.stamp.size);
    d.field("stamp.modifiedNs", a.stamp.modifiedNs, b.stamp.modifiedNs);
    d.field("stamp.changedNs", a.stamp.changedNs, b.stamp.changedNs);
    // Sizes of 2 and 3 give "files: 2 vs 3" and leave found() true, so neither loop below runs
    // past the end of the shorter list.
    d.field("files", a.files.size(), b.files.size());
    d.field("commits", a.commits.size(), b.commits.size());
    for (qsizetype i = 0; i < a.files.size() && !d.found(); ++i) {
        d.at(QStringLiteral("file %1 ").arg(i));
        compareFile(d, a.files[i], b.files[i]);
        const DiffFile& x = a.files[i];
        const DiffFile& y = b.files[i];
        // compareFile has just compared the digest counts, so h is valid on both sides whenever
        // found() is still false.
        for (qsizetype h = 0; h < x.hunkDigests().size() && !d.found(); ++h) {
            d.at(QStringLiteral("file %1 hunk %2 ").arg(i).arg(h));
            compareDigest(d, x.hunkDigests()[h], y.hunkDigests()[h]);
        }
    }
    for (qsizetype c = 0; c < a.commits.size() && !d.found(); ++c) {
        d.at(QStringLiteral("commit %1 ").arg(c));
        const CommitInfo& x = a.commits[c];
        const CommitInfo& y = b.commits[c];
        d.field("sha", x.sha, y.sha);
        d.field("subject", x.subject, y.subject);
        d.field("author", x.author, y.author);
        d.field("date", x.date, y.date);
        d.field("message.start", x.message.start, y.message.start);
        d.field("message.end", x.message.end, y.message.end);
        d.field("message.indent", x.message.indent, y.message.indent);
        d.field("message.fromQuoted", x.message.fromQuoted, y.message.fromQuoted);
        d.field("message.cut", x.message.cut, y.message.cut);
        d.field("added", x.added, y.added);
        d.field("removed", x.removed, y.removed);
        d.field("fileIndices", x.fileIndices, y.fileIndices);
        d.field("coverLetter", x.coverLetter, y.coverLetter);
        d.field("message.start", x.message.start, y.message.start);
        d.field("message.end", x.message.end, y.message.end);
        d.field("message.indent", int(x.message.indent), int(y.message.indent));
        d.field("message.fromQuoted", x.message.fromQuoted, y.message.fromQuoted);
        d.field("message.cut", x.message.cut, y.message.cut);
        d.field("message.withSubject", x.message.withSubject, y.message.withSubject);
        d.field("message part", x.message.part, y.message.part);
    }
    return d.result();
}

}  // namespace patch::test
