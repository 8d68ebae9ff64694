#include "viewer/infolist.h"

#include "scan/commitmeta.h"
#include "scan/displaytext.h"

namespace patch {

ViewerInfoList infoList(const ScanOutcome& scan, const FileTotals& totals, const QString& encoding)
{
    ViewerInfoList info;
    info.append({QStringLiteral("Files changed"), QString::number(totals.changed)});
    info.append({QStringLiteral("Diff stats"), QStringLiteral("+%1 / -%2").arg(totals.added).arg(totals.removed)});
    // A series' cover letter is no commit of it.
    const CommitInfo* first = nullptr;
    qsizetype commits = 0;
    for (const CommitInfo& c : scan.commits) {
        if (c.coverLetter)
            continue;
        first = first ? first : &c;
        ++commits;
    }
    if (first) {
        // The host shows the value as it stands: cut and marked here.
        const QString subject = shownText(cleanSubject(first->subject));
        if (!subject.isEmpty())
            info.append({QStringLiteral("Commit"), subject});
        if (commits > 1)
            info.append({QStringLiteral("Commits"), QString::number(commits)});
    }
    if (!encoding.isEmpty())
        info.append({QStringLiteral("Encoding"), encoding});
    return info;
}

}  // namespace patch
