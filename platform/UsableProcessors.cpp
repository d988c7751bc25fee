#include "platform/UsableProcessors.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <sstream>
#include <thread>

namespace platform {
namespace {

std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<unsigned> fewest(std::optional<unsigned> a, std::optional<unsigned> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// The process's cgroup in the unified (v2) hierarchy: the "0::" line of /proc/self/cgroup.
std::optional<std::string> unifiedCgroup() {
  std::istringstream lines(fileText("/proc/self/cgroup"));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("0::", 0) == 0) return line.substr(3);
  return std::nullopt;
}

// Where the cgroup2 file system is mounted, and the cgroup its mount shows as its root:
// "/sys/fs/cgroup" on most systems, "/sys/fs/cgroup/unified" beside the v1 hierarchies.
struct UnifiedMount {
  std::filesystem::path mountPoint;
  std::string root;
};

std::optional<UnifiedMount> unifiedMount() {
  std::istringstream lines(fileText("/proc/self/mountinfo"));
  for (std::string line; std::getline(lines, line);) {
    // id parent major:minor root mount-point options [optional fields...] - type source options
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos || line.compare(dash + 3, 8, "cgroup2 ") != 0) continue;
    std::istringstream fields(line.substr(0, dash));
    std::string id, parent, device, root, mountPoint;
    if (fields >> id >> parent >> device >> root >> mountPoint) return UnifiedMount{mountPoint, root};
  }
  return std::nullopt;
}

std::optional<unsigned> processorsOfQuota() {
  const std::optional<std::string> cgroup = unifiedCgroup();
  const std::optional<UnifiedMount> mount = unifiedMount();
  if (!cgroup || !mount) return std::nullopt;
  std::string path = *cgroup;
  if (mount->root != "/") {
    // The mount shows a part of the hierarchy: the cgroup must lie within it.
    if (path.rfind(mount->root, 0) != 0) return std::nullopt;
    path = path.substr(mount->root.size());
  }
  return processorsOfCgroup(mount->mountPoint, path);
}

std::optional<unsigned> processorsOfAffinity() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return std::nullopt;
  const int count = CPU_COUNT(&set);
  return count > 0 ? std::optional<unsigned>(static_cast<unsigned>(count)) : std::nullopt;
}

}  // namespace

std::optional<unsigned> processorsOfCpuMax(const std::string& text) {
  std::istringstream fields(text);
  std::string quotaText;
  unsigned long long period = 0;
  if (!(fields >> quotaText >> period) || period == 0 || quotaText == "max") return std::nullopt;
  if (quotaText.find_first_not_of("0123456789") != std::string::npos || quotaText.size() > 18) return std::nullopt;
  const unsigned long long quota = std::stoull(quotaText);
  if (quota == 0) return std::nullopt;
  const unsigned long long processors = quota / period + (quota % period != 0 ? 1 : 0);
  return static_cast<unsigned>(std::min<unsigned long long>(processors, UINT_MAX));
}

std::optional<unsigned> processorsOfCgroup(const std::filesystem::path& root, const std::filesystem::path& cgroup) {
  std::filesystem::path folder = root;
  std::optional<unsigned> processors = processorsOfCpuMax(fileText(folder / "cpu.max"));
  for (const std::filesystem::path& part : cgroup.relative_path()) {
    if (part.empty() || part == "." || part == "..") continue;
    folder /= part;
    processors = fewest(processors, processorsOfCpuMax(fileText(folder / "cpu.max")));
  }
  return processors;
}

unsigned usableProcessors() {
  std::optional<unsigned> processors;
  if (const unsigned machine = std::thread::hardware_concurrency(); machine > 0) processors = machine;
  processors = fewest(processors, processorsOfAffinity());
  processors = fewest(processors, processorsOfQuota());
  return std::max(1u, processors.value_or(1));
}

}  // namespace platform
