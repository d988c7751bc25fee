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
// a quota, and where the cgroup lies above the root. cgroup is the process's cgroup as
// /proc/self/cgroup names it ("/a/b", "/a/../c" being "/c").
std::optional<unsigned> processorsOfCgroup(const std::filesystem::path& root, const std::filesystem::path& cgroup);

// Where the process's cgroup v2 folder is: the mount point of a cgroup2 file system whose
// root holds the cgroup, and the cgroup's path below that root ("a/b"). From the texts of
// /proc/self/cgroup and /proc/self/mountinfo; none when no mount shows the cgroup.
struct CgroupPlace {
  std::filesystem::path mountPoint;
  std::filesystem::path cgroup;
};
std::optional<CgroupPlace> unifiedCgroupPlace(const std::string& cgroupText, const std::string& mountinfoText);

}  // namespace platform
