#include "marks/viewedmarks.h"

#include <QHash>

#include <utility>

namespace patch {

namespace {

bool isViewed(const std::vector<char>& viewed, int file)
{
    return file >= 0 && size_t(file) < viewed.size() && viewed[size_t(file)];
}

}  // namespace

std::vector<char> viewedFiles(const PatchMarks* marks, const ScanOutcome& outcome)
{
    std::vector<char> viewed(size_t(outcome.files.size()), 0);
    if (!marks || marks->marks.empty())
        return viewed;
    QHash<std::pair<QString, quint64>, bool> on;
    on.reserve(qsizetype(marks->marks.size()));
    for (const ViewedMark& m : marks->marks)
        if (m.viewed && m.digestVersion == outcome.contentDigestVersion)
            on.insert({m.displayPath, quint64(m.digest)}, true);
    for (qsizetype i = 0; i < outcome.files.size(); ++i) {
        const DiffFile& f = outcome.files[i];
        viewed[size_t(i)] = on.contains({f.displayPath(), quint64(f.contentDigest)});
    }
    return viewed;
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
