#pragma once
// How many processors this process may keep busy at once, for work split across threads.
// std::thread::hardware_concurrency() counts the machine's processors, whatever share of
// them the process was given.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The fewest of: the processors the system has, those the calling thread's affinity mask
// allows (taskset, a cpuset), and those the CPU quota of each level of the process's
// cgroup v2 pays for (cpu.max, rounded up). At least one. Reads /proc and the cgroup files
// on each call.
unsigned usableProcessors();

// The processors a cpu.max text allows: "150000 100000" is one and a half, so two; none for
// "max" (no quota) and for text that is no quota.
std::optional<unsigned> processorsOfCpuMax(const std::string& text);

// The fewest processors the cpu.max files allow from the hierarchy's root (the folder the
// cgroup2 file system is mounted on) down to the cgroup's folder; none where no level sets
// a quota. cgroup is the process's cgroup as /proc/self/cgroup names it ("/a/b").
std::optional<unsigned> processorsOfCgroup(const std::filesystem::path& root, const std::filesystem::path& cgroup);

// Where the process's cgroup lies in the unified (v2) hierarchy: the folder the cgroup2
// file system is mounted on, and the cgroup's path below it. `mountinfo` and `cgroups` are
// the texts of /proc/self/mountinfo and /proc/self/cgroup. None when there is no cgroup2
// mount or no unified cgroup, or when the cgroup lies outside the part of the hierarchy
// the mount shows.
struct CgroupPlace {
  std::filesystem::path mountPoint;
  std::filesystem::path cgroup;
};
std::optional<CgroupPlace> unifiedCgroupOf(const std::string& mountinfo, const std::string& cgroups);

}  // namespace platform
