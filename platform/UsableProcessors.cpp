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
std::optional<std::string> unifiedCgroup(const std::string& cgroups) {
  std::istringstream lines(cgroups);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("0::", 0) == 0) return line.substr(3);
  return std::nullopt;
}

bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }

// A field of mountinfo as the name it stands for: the kernel writes a space, tab, newline
// and backslash in a root or mount point as a backslash and three octal digits.
std::string unescapedField(const std::string& field) {
  std::string name;
  name.reserve(field.size());
  for (std::size_t at = 0; at < field.size(); ++at) {
    if (field[at] == '\\' && at + 3 < field.size() && isOctalDigit(field[at + 1]) && isOctalDigit(field[at + 2]) &&
        isOctalDigit(field[at + 3])) {
      name += static_cast<char>(((field[at + 1] - '0') << 6) | ((field[at + 2] - '0') << 3) | (field[at + 3] - '0'));
      at += 3;
    } else {
      name += field[at];
    }
  }
  return name;
}

// Where the cgroup2 file system is mounted, and the cgroup its mount shows as its root:
// "/sys/fs/cgroup" on most systems, "/sys/fs/cgroup/unified" beside the v1 hierarchies.
struct UnifiedMount {
  std::filesystem::path mountPoint;
  std::string root;
};

std::optional<UnifiedMount> unifiedMount(const std::string& mountinfo) {
  std::istringstream lines(mountinfo);
  for (std::string line; std::getline(lines, line);) {
    // id parent major:minor root mount-point options [optional fields...] - type source options
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos || line.compare(dash + 3, 8, "cgroup2 ") != 0) continue;
    std::istringstream fields(line.substr(0, dash));
    std::string id, parent, device, root, mountPoint;
    if (fields >> id >> parent >> device >> root >> mountPoint)
      return UnifiedMount{unescapedField(mountPoint), unescapedField(root)};
  }
  return std::nullopt;
}

std::optional<unsigned> processorsOfAffinity() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return std::nullopt;
  const int count = CPU_COUNT(&set);
  return count > 0 ? std::optional<unsigned>(static_cast<unsigned>(count)) : std::nullopt;
}

}  // namespace

std::optional<CgroupPlace> unifiedCgroupOf(const std::string& mountinfo, const std::string& cgroups) {
  const std::optional<std::string> cgroup = unifiedCgroup(cgroups);
  const std::optional<UnifiedMount> mount = unifiedMount(mountinfo);
  if (!cgroup || !mount) return std::nullopt;
  std::string path = *cgroup;
  if (mount->root != "/") {
    // The mount shows a part of the hierarchy: the cgroup must lie within it, "/a/b" in
    // "/a" but not "/ab".
    const bool within =
        path.rfind(mount->root, 0) == 0 && (path.size() == mount->root.size() || path[mount->root.size()] == '/');
    if (!within) return std::nullopt;
    path = path.substr(mount->root.size());
  }
  return CgroupPlace{mount->mountPoint, path};
}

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
  if (const std::optional<CgroupPlace> place =
          unifiedCgroupOf(fileText("/proc/self/mountinfo"), fileText("/proc/self/cgroup")))
    processors = fewest(processors, processorsOfCgroup(place->mountPoint, place->cgroup));
  return std::max(1u, processors.value_or(1));
}

}  // namespace platform
