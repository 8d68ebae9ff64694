#include "scan/pathstrip.h"

#include "scan/pathform.h"

#include <algorithm>

namespace patch {

using namespace pathform;

namespace {

const QLatin1Char kSlash('/');

// The first component of a path that has more after it; empty otherwise.
QStringView firstComponent(QStringView path)
{
    const qsizetype slash = path.indexOf(kSlash);
    return slash > 0 && slash + 1 < path.size() ? path.first(slash) : QStringView();
}

// The length of the first `count` components and their slashes, at most
// so much that one component stays; 0 when the path has no more than one.
qsizetype componentsLength(QStringView path, int count)
{
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype slash = path.indexOf(kSlash, at);
        if (slash < 0 || slash + 1 >= path.size())
            break;
        at = slash + 1;
    }
    return at;
}

// One side's first component over all git sections: the same one in each,
// or none that they share.
struct SharedPrefix {
    QStringView text;
    bool seen = false;
    bool differs = false;

    void see(QStringView component)
    {
        if (component.isEmpty())
            differs = true;
        else if (!seen)
            text = component, seen = true;
        else if (component != text)
            differs = true;
    }
};

void setBoth(DiffFile& f, const QString& oldPath, const QString& newPath)
{
    f.setPaths(oldPath, newPath, newPath.isEmpty() ? oldPath : newPath);
}

// What one pass over the records finds: the first components of the git
// sections' sides, and the largest depth at which another section's two
// paths agree (-1 when none has two paths to tell it).
struct Survey {
    SharedPrefix oldSide;
    SharedPrefix newSide;
    bool carried = false;
    bool cut = false;
    int depth = -1;
};

Survey survey(const QList<DiffFile>& files)
{
    Survey s;
    bool plainGit = false;  // a section whose "a/" and "b/" the scan took off
    for (const DiffFile& f : files) {
        const std::uint8_t form = f.pathForm;
        if (isPlainGit(form)) {
            plainGit = true;
            continue;
        }
        if (form & kExact)
            continue;
        if (!(form & kGit)) {
            const int agree = agreeingDepth(f.pathDepth);
            if (!(form & kOnlyIn) && agree != kNoDepth)
                s.depth = std::max(s.depth, agree);
            continue;
        }
        if (form & kOldCutA)
            s.oldSide.see(u"a");
        else if (form & kOldCarries)
            s.oldSide.see(firstComponent(f.oldPath()));
        if (form & kNewCutB)
            s.newSide.see(u"b");
        else if (form & kNewCutA)
            s.newSide.see(u"a");
        else if (form & kNewCarries)
            s.newSide.see(firstComponent(f.newPath()));
        s.carried = s.carried || (form & (kOldCarries | kNewCarries));
        s.cut = s.cut || (form & (kOldCutA | kNewCutA | kNewCutB));
    }
    if (plainGit) {
        s.oldSide.see(u"a");
        s.newSide.see(u"b");
        s.cut = true;
    }
    return s;
}

void decideGit(QList<DiffFile>& files, const Survey& found)
{
    const SharedPrefix& oldSide = found.oldSide;
    const SharedPrefix& newSide = found.newSide;
    const bool carried = found.carried;
    const bool cut = found.cut;
    // Two equal first components are one folder of a patch without
    // prefixes, not a pair, unless they are "a/", which the scanner's own
    // rules take off both sides.
    const bool samePair = oldSide.seen && newSide.seen && oldSide.text == newSide.text && oldSide.text != u"a";
    const bool shared = !oldSide.differs && !newSide.differs && !samePair;
    // The usual patch: every prefix already came off in the scan.
    if (shared ? !carried : !cut)
        return;
    const qsizetype oldLength = oldSide.text.size() + 1;
    const qsizetype newLength = newSide.text.size() + 1;
    for (DiffFile& f : files) {
        const std::uint8_t form = f.pathForm;
        if (!(form & kGit) || (form & kExact) || !(form & kSideFlags))
            continue;
        QString oldPath = f.oldPath();
        QString newPath = f.newPath();
        if (shared) {
            if (form & kOldCarries)
                oldPath = sharedTail(oldPath, oldLength);
            if (form & kNewCarries)
                newPath = sharedTail(newPath, newLength);
        } else {
            // Prefixes that differ from section to section are no prefixes:
            // what the scanner took off comes back.
            if (form & kOldCutA)
                oldPath.prepend(QLatin1String("a/"));
            if (form & kNewCutA)
                newPath.prepend(QLatin1String("a/"));
            else if (form & kNewCutB)
                newPath.prepend(QLatin1String("b/"));
        }
        if (oldPath.size() != f.oldPath().size() || newPath.size() != f.newPath().size())
            setBoth(f, oldPath, newPath);
        // The record now holds the paths as decided: a decision made again
        // finds nothing more to take off or give back.
        f.pathForm = kGit | kExact;
    }
}

bool isOtherSection(std::uint8_t form) { return !(form & (kGit | kExact | kOnlyIn)); }

// The depth of the other sections, from the largest the survey found.
int otherDepth(const QList<DiffFile>& files, int depth)
{
    if (depth != 0)
        return depth;
    // Every section names one path on both sides: a one-letter first
    // component "a" or "b" that all of them share, beside sections whose
    // "a/" or "b/" the scanner took off, is a prefix left by a tool
    // (interdiff names both sides "b/").
    QStringView shared;
    for (const DiffFile& f : files) {
        if (!isOtherSection(f.pathForm))
            continue;
        const int cut = cutDepth(f.pathDepth);
        if (cut == 1)
            continue;
        if (cut != 0)
            return 0;
        const QStringView first = firstComponent(f.displayPath());
        if (first.size() != 1 || (first != u"a" && first != u"b") || (!shared.isEmpty() && first != shared))
            return 0;
        shared = first;
    }
    return shared.isEmpty() ? 0 : 1;
}

void stripOther(DiffFile& f, int depth)
{
    const int extra = depth - cutDepth(f.pathDepth);
    if (extra <= 0)
        return;
    const QString oldPath = f.oldPath();
    const QString newPath = f.newPath();
    const qsizetype oldCut = componentsLength(oldPath, extra);
    const qsizetype newCut = componentsLength(newPath, extra);
    if (oldCut == 0 && newCut == 0)
        return;
    setBoth(f, sharedTail(oldPath, oldCut), sharedTail(newPath, newCut));
    f.pathDepth = depthByte(agreeingDepth(f.pathDepth), depth);
}

void placeOnlyIn(DiffFile& f, int depth, const QString& oldTree, const QString& newTree)
{
    const QString path = f.displayPath();
    const QStringView root = QStringView(path).first(qMax<qsizetype>(0, path.indexOf(kSlash)));
    const bool inOld = !oldTree.isEmpty() && root == oldTree;
    const bool inNew = !newTree.isEmpty() && root == newTree;
    if (inOld == inNew)
        return;
    f.setNote(inOld ? QStringLiteral("Only in old") : QStringLiteral("Only in new"));
    const QString rest = sharedTail(path, componentsLength(path, std::max(depth, 1)));
    f.setPaths(rest, rest, rest);
    f.pathForm = kExact;
}

void decideOther(QList<DiffFile>& files, int surveyed, const QString& oldTree, const QString& newTree)
{
    const int depth = otherDepth(files, surveyed);
    if (depth <= 0 && oldTree.isEmpty())
        return;
    for (DiffFile& f : files) {
        if (f.pathForm & kOnlyIn)
            placeOnlyIn(f, depth, oldTree, newTree);
        else if (isOtherSection(f.pathForm) && depth > 0)
            stripOther(f, depth);
    }
}

}  // namespace

QString sharedTail(const QString& path, qsizetype count)
{
    if (count <= 0)
        return path;
    if (count >= path.size())
        return QString();
    // The tail is a view into the same block with a reference of its own;
    // it ends where the path ends, before the same terminator.
    QString::DataPointer data = path.data_ptr();
    data.ref();
    return QString(QString::DataPointer(data.d_ptr(), data.data() + count, path.size() - count));
}

bool isPlainGit(std::uint8_t pathForm) { return pathForm == (kGit | kOldCutA | kNewCutB); }

void stripPathPrefixes(ScanOutcome& outcome, qsizetype plainGitFiles)
{
    // The usual git patch: every file lost its "a/" and "b/" in the scan.
    // The count includes the files of cover letters, which are gone by
    // now: with one in the series the files are looked at.
    const bool coverLetter = std::any_of(outcome.commits.cbegin(), outcome.commits.cend(),
                                         [](const CommitInfo& c) { return c.coverLetter; });
    if (outcome.files.isEmpty() || (plainGitFiles == outcome.files.size() && !coverLetter))
        return;
    const Survey found = survey(outcome.files);
    decideGit(outcome.files, found);
    decideOther(outcome.files, found.depth, outcome.oldTree, outcome.newTree);
}

}  // namespace patch
