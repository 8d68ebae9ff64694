#pragma once
// How many threads the process can keep running at once: the processors it
// may run on (its affinity mask), bounded by the CPU quota of its control
// group when one is set (a container given 2 CPUs of 16 runs 2 threads' worth
// however many processors it sees). One implementation file per platform;
// the reading of a quota is plain code below, the same everywhere.

#include <optional>
#include <string_view>

namespace patch::platform {

// The processors the process may run on, bounded by its quota; at least 1.
int usableProcessors();

// The quota a cgroup v2 `cpu.max` text states, in processors ("200000
// 100000" is 2.0); none for "max", an empty or a garbled text.
std::optional<double> quotaFromCpuMax(std::string_view text);
// The quota cgroup v1 states in `cpu.cfs_quota_us` and `cpu.cfs_period_us`
// (texts of whole numbers); none when the quota is -1 (unlimited) or either
// text is garbled or not above 0.
std::optional<double> quotaFromCfs(std::string_view quotaUs, std::string_view periodUs);
// `affinity` processors bounded by `quota` rounded up (1.5 allows 2), at
// least 1.
int processorsWithin(int affinity, std::optional<double> quota);

}  // namespace patch::platform
