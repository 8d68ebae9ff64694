/*
 * Matches stored marks to the files of a scan and answers questions about the resulting flags, one
 * per file in the scan's order. The lookups share filesMatching, while the counting and stepping
 * functions take file indexes into those flags. Nothing is kept between calls.
 */
#include "marks/viewedmarks.h"

#include <QSet>

#include <utility>

namespace patch {

namespace {

bool isViewed(const std::vector<char>& viewed, int file)
{
    // An index outside the flags counts as not viewed, so a shorter or empty vector is accepted.
    return file >= 0 && size_t(file) < viewed.size() && viewed[size_t(file)];
}

std::vector<char> filesMatching(const std::vector<ViewedMark>& marks, const ScanOutcome& outcome, bool viewedOnly)
{
    std::vector<char> named(size_t(outcome.files.size()), 0);
    if (marks.empty())
        return named;
    // A set of path and digest pairs spares a search through all marks for each file. The digest
    // version is checked while filling it, so it need not be part of the key.
    QSet<std::pair<QString, quint64>> keys;
    keys.reserve(qsizetype(marks.size()));
    for (const ViewedMark& m : marks)
        if ((m.viewed || !viewedOnly) && m.digestVersion == outcome.contentDigestVersion)
            keys.insert({m.displayPath, quint64(m.digest)});
    for (qsizetype i = 0; i < outcome.files.size(); ++i) {
        const DiffFile& f = outcome.files[i];
        named[size_t(i)] = keys.contains({f.displayPath(), quint64(f.contentDigest)});
    }
    return named;
}

}  // namespace

std::vector<char> viewedFiles(const PatchMarks* marks, const ScanOutcome& outcome)
{
    return filesMatching(marks ? marks->marks : std::vector<ViewedMark>(), outcome, true);
}

std::vector<char> filesNamed(const std::vector<ViewedMark>& marks, const ScanOutcome& outcome)
{
    return filesMatching(marks, outcome, false);
}

ViewedMark markOf(const DiffFile& file, const ScanOutcome& outcome, bool viewed, qint64 time)
{
    return {file.displayPath(), outcome.contentDigestVersion, file.contentDigest, viewed, time};
}

int nextUnviewedFile(const QList<int>& kept, int current, const std::vector<char>& viewed)
{
    const qsizetype n = kept.size();
    const qsizetype at = kept.indexOf(current);
    // From the one after `current` round to the one before it (all of
    // them when `current` is not kept).
    for (qsizetype step = 1; step <= n; ++step) {
        // With kept {4, 7, 9} and current 9, at is 2 and step 1 gives index 3 % 3 = 0, file 4. A
        // current not in the list has at = -1, so step 1 lands on index 0. An empty list never
        // gets here, so there is no division by zero.
        const int file = kept[(at + step) % n];
        if (file != current && !isViewed(viewed, file))
            return file;
    }
    return -1;
}

int viewedAmong(const QList<int>& kept, const std::vector<char>& viewed)
{
    int count = 0;
    for (const int file : kept)
        count += isViewed(viewed, file) ? 1 : 0;
    return count;
}

}  // namespace patch
