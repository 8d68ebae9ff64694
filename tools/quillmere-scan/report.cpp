#include "report.h"

#include "document/totals.h"
#include "scan/commitmessage.h"
#include "scan/commitmeta.h"
#include "scan/displaytext.h"
#include "scan/labels.h"

#include "jsonstream.h"
#include "utf8out.h"

#include <QFile>

#include <string>

namespace patch::tool {

namespace {

// Keys in sorted order, as the toolkit's JSON objects hold them. The keys of
// what building rows finds out (encoding, parseFailed, widths, revision) stay
// in the report with the values a scan leaves them at, so its form does not
// change.
void writeFile(JsonStream& json, const DiffFile& f, std::int64_t patchSize)
{
    json.beginObject();
    json.value("added", f.added);
    json.value("binary", f.binary);
    json.value("commitIndex", f.commitIndex);
    // Sixteen hex digits: a number this wide does not survive every JSON reader.
    json.value("contentDigest", QStringLiteral("%1").arg(f.contentDigest, 16, 16, QLatin1Char('0')));
    json.value("detail", fileDetailText(f));
    json.value("displayPath", f.displayPath());
    json.value("encoding", QString());
    json.value("hunks", static_cast<qint64>(f.hunkCount));
    json.value("letter", statusLetter(f.status));
    json.value("lineEndingOnly", f.lineEndingOnly);
    json.value("longestLine", 0);
    // Only for a section in a MIME part: its offsets are then decoded ones
    // when the part is encoded.
    if (!f.mimePart().isEmpty()) {
        const MimePart& part = f.mimePart();
        json.beginObject("mimePart");
        json.value("charset", part.charset);
        json.value("encoding", part.encoding == TransferEncoding::Base64            ? QStringLiteral("base64")
                                   : part.encoding == TransferEncoding::QuotedPrintable ? QStringLiteral("quoted-printable")
                                                                                        : QStringLiteral("identity"));
        json.value("rawEnd", static_cast<qint64>(part.rawEnd));
        json.value("rawStart", static_cast<qint64>(part.rawStart));
        json.endObject();
    }
    json.value("newMode", f.newMode);
    json.value("newPath", f.newPath());
    json.value("newSubmoduleCommit", f.newSubmoduleCommit());
    json.value("noTextChanges", f.noTextChanges);
    json.value("note", f.note());
    json.value("oldMode", f.oldMode);
    json.value("oldPath", f.oldPath());
    json.value("oldSubmoduleCommit", f.oldSubmoduleCommit());
    json.value("parseFailed", false);
    json.value("patchSize", static_cast<qint64>(patchSize));
    json.value("removed", f.removed);
    json.value("revision", 0);
    json.value("sectionEnd", static_cast<qint64>(f.sectionEnd));
    json.value("sectionStart", static_cast<qint64>(f.sectionStart));
    json.value("similarity", f.similarity);
    json.value("status", statusName(f.status));
    json.value("symlink", f.symlink);
    json.value("truncated", f.truncated);
    json.value("whitespaceOnly", f.whitespaceOnly);
    json.value("widestLine", 0);
    json.endObject();
}

void writeCommit(JsonStream& json, const CommitInfo& c, QIODevice* patch)
{
    json.beginObject();
    json.value("added", c.added);
    json.value("author", c.author);
    json.value("cleanSubject", cleanSubject(c.subject));
    json.value("coverLetter", c.coverLetter);
    json.value("date", c.date);
    json.beginArray("fileIndices");
    for (int i : c.fileIndices)
        json.element(i);
    json.endArray();
    json.value("message", commitMessageText(patch, c.message));
    json.value("messageCut", c.message.cut);
    json.value("removed", c.removed);
    json.value("sha", c.sha);
    json.value("subject", c.subject);
    json.endObject();
}

}  // namespace

void writeTextReport(std::FILE* stream, const ScanOutcome& outcome)
{
    constexpr std::size_t kFlushAt = 64 * 1024;
    std::string out;
    out.reserve(kFlushAt + 4096);
    for (const DiffFile& f : outcome.files) {
        appendUtf8(out, statusLetter(f.status));
        out += '\t';
        out += std::to_string(f.added);
        out += '\t';
        out += std::to_string(f.removed);
        out += '\t';
        // Paths and details come from the patch: escaped, they can neither
        // add a line to the listing nor reach the terminal as control bytes.
        appendUtf8(out, escapedText(f.displayPath()));
        out += '\t';
        appendUtf8(out, escapedText(fileDetailText(f)));
        out += '\n';
        if (out.size() >= kFlushAt) {
            std::fwrite(out.data(), 1, out.size(), stream);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stream);
    // The lines as the stats bar adds them up; the files are every entry
    // listed above, "Only in" ones too, not only those counted as changed.
    const FileTotals totals = totalsOf(outcome);
    std::fprintf(stream, "total\t%lld\t%lld\t%lld files\t%lld commits\n", static_cast<long long>(totals.added),
                 static_cast<long long>(totals.removed), static_cast<long long>(outcome.files.size()),
                 static_cast<long long>(outcome.commits.size()));
}

void writeJsonReport(std::FILE* stream, const ScanOutcome& outcome, const QString& patchPath)
{
    QFile patch(patchPath);
    if (!outcome.commits.isEmpty() && !patch.open(QIODevice::ReadOnly))
        patch.setFileName(QString());
    JsonStream json(stream);
    json.beginObject();
    json.value("cancelled", outcome.cancelled);
    json.beginArray("commits");
    for (const CommitInfo& c : outcome.commits)
        writeCommit(json, c, patch.isOpen() ? &patch : nullptr);
    json.endArray();
    json.value("contentDigestVersion", static_cast<int>(outcome.contentDigestVersion));
    json.value("failed", outcome.failed);
    json.beginArray("files");
    for (const DiffFile& f : outcome.files)
        writeFile(json, f, outcome.patchSize);
    json.endArray();
    json.value("message", outcome.message);
    json.value("modifiedMs", static_cast<qint64>(outcome.modifiedMs));
    json.value("patchSize", static_cast<qint64>(outcome.patchSize));
    json.endObject();
}

}  // namespace patch::tool
