/*
 * Counts the processors the process may use: the affinity mask gives a number, and
 * processorsWithin gets it together with the control-group quota. cgroupQuota takes the group text
 * line by line and sends each usable line to the v2 or v1 reader, which walks the folders from
 * groupsUp and folds what it finds through smaller. A file that cannot be opened leaves the
 * minimum so far unchanged. Nothing is cached, so each call reads the files anew.
 */
#include "platform/cpus.h"
#include "platform/posix/cgroupquota.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace patch::platform {

namespace {

// The start of a small kernel file, or nothing when it cannot be opened.
std::optional<std::string> readSmall(const std::string& path, std::size_t most = 256)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(most, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than `most` ends the read early; gcount still tells what arrived, and the cut
    // drops the zero padding.
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    return text;
}

bool isFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Nothing means no limit rather than zero, so an absent side never wins over a real quota.
std::optional<double> smaller(std::optional<double> a, std::optional<double> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

// `mount` + `group`, then each parent up to `mount` itself; a group that is
// not there starts the walk at the mount.
std::vector<std::string> groupsUp(const std::string& mount, std::string_view group)
{
    std::string path(group);
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    // A path with a "/.." in it could leave the mount, so it too starts at the mount.
    if (path.find("/..") != std::string::npos || !isFolder(mount + path))
        path.clear();
    std::vector<std::string> up;
    for (;;) {
        up.push_back(mount + path);
        if (path.empty())
            break;
        // "/a/b" gives mount/a/b, then mount/a, then the mount itself once the path is empty.
        path.resize(path.rfind('/'));
    }
    return up;
}

std::optional<double> v2Quota(const std::string& mount, std::string_view group)
{
    std::optional<double> quota;
    for (const std::string& dir : groupsUp(mount, group))
        if (const auto text = readSmall(dir + "/cpu.max"))
            quota = smaller(quota, quotaFromCpuMax(*text));
    return quota;
}

std::optional<double> v1Quota(const std::string& mount, std::string_view group)
{
    std::optional<double> quota;
    for (const std::string& dir : groupsUp(mount, group)) {
        const auto q = readSmall(dir + "/cpu.cfs_quota_us");
        const auto p = readSmall(dir + "/cpu.cfs_period_us");
        if (q && p)
            quota = smaller(quota, quotaFromCfs(*q, *p));
    }
    return quota;
}

bool listsCpu(std::string_view controllers)
{
    while (!controllers.empty()) {
        const std::size_t comma = controllers.find(',');
        // Whole names are compared: "cpuacct,cpu" matches at its second entry, "cpuset" does not.
        if (controllers.substr(0, comma) == "cpu")
            return true;
        if (comma == std::string_view::npos)
            break;
        controllers.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

std::optional<double> cgroupQuota(const std::string& root, std::string_view selfCgroup)
{
    std::optional<double> quota;
    while (!selfCgroup.empty()) {
        const std::size_t end = selfCgroup.find('\n');
        const std::string_view line = selfCgroup.substr(0, end);
        selfCgroup.remove_prefix(end == std::string_view::npos ? selfCgroup.size() : end + 1);
        const std::size_t first = line.find(':');
        // Only the first two colons split the line, so a group path may itself contain colons.
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view group = line.substr(second + 1);
        if (id == "0" && controllers.empty())
            quota = smaller(quota, v2Quota(root, group));
        else if (listsCpu(controllers))
            for (const std::string& mount : {root + "/" + std::string(controllers), root + "/cpu"})
                if (isFolder(mount)) {
                    // The first folder that exists is the only one read, even when it yields no
                    // quota.
                    quota = smaller(quota, v1Quota(mount, group));
                    break;
                }
    }
    return quota;
}

int usableProcessors()
{
    int affinity = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        affinity = CPU_COUNT(&set);
    // The call fails when the kernel's mask is larger than cpu_set_t; the online count then
    // serves, raised to 1 because sysconf returns -1 on error.
    if (affinity <= 0)
        affinity = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    const auto self = readSmall("/proc/self/cgroup", 64 * 1024);
    return processorsWithin(affinity, self ? cgroupQuota("/sys/fs/cgroup", *self) : std::nullopt);
}

}  // namespace patch::platform
