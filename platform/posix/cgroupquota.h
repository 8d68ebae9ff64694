#pragma once
// The CPU quota of a Linux control group, read from the files the kernel
// shows under `root` (normally "/sys/fs/cgroup") for the groups named in
// `selfCgroup` (the text of /proc/self/cgroup). The quota of a group bounds
// its children, so the smallest quota on the way from the process's group
// up to the root counts. A group's path that is not under `root` (a
// container shows its own group as the root) is taken as the root. cgroup
// v2 ("0::/path", cpu.max) and v1 (a hierarchy with the cpu controller,
// cpu.cfs_quota_us over cpu.cfs_period_us) are both read; none when no
// group sets one or nothing can be read.

#include <optional>
#include <string>
#include <string_view>

namespace patch::platform {

std::optional<double> cgroupQuota(const std::string& root, std::string_view selfCgroup);

}  // namespace patch::platform
