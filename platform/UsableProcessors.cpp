#include "platform/UsableProcessors.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <sstream>
#include <thread>
#include <vector>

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
std::optional<std::string> unifiedCgroup(const std::string& cgroupText) {
  std::istringstream lines(cgroupText);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("0::", 0) == 0) return line.substr(3);
  return std::nullopt;
}

// A cgroup path as its folders from the hierarchy's root, with "." and "name/.." taken out.
// A ".." that climbs above where the path starts stays, in front: in a cgroup namespace,
// "/../b" names a cgroup beside the namespace's root, not "/b" within it.
std::vector<std::string> cgroupFolders(const std::string& path) {
  std::vector<std::string> folders;
  std::istringstream parts(path);
  for (std::string part; std::getline(parts, part, '/');) {
    if (part.empty() || part == ".") continue;
    if (part == ".." && !folders.empty() && folders.back() != "..")
      folders.pop_back();
    else
      folders.push_back(part);
  }
  return folders;
}

// A field of /proc/self/mountinfo as it is: the kernel writes a space, a tab, a line break
// and a backslash in a path as \040, \011, \012 and \134.
std::string mountinfoField(const std::string& field) {
  const auto octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) && octal(field[i + 3])) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

std::optional<unsigned> processorsOfQuota() {
  const std::optional<CgroupPlace> place =
      unifiedCgroupPlace(fileText("/proc/self/cgroup"), fileText("/proc/self/mountinfo"));
  if (!place) return std::nullopt;
  return processorsOfCgroup(place->mountPoint, place->cgroup);
}

std::optional<unsigned> processorsOfAffinity() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return std::nullopt;
  const int count = CPU_COUNT(&set);
  return count > 0 ? std::optional<unsigned>(static_cast<unsigned>(count)) : std::nullopt;
}

}  // namespace

std::optional<CgroupPlace> unifiedCgroupPlace(const std::string& cgroupText, const std::string& mountinfoText) {
  const std::optional<std::string> cgroup = unifiedCgroup(cgroupText);
  if (!cgroup) return std::nullopt;
  const std::vector<std::string> folders = cgroupFolders(*cgroup);
  std::istringstream lines(mountinfoText);
  for (std::string line; std::getline(lines, line);) {
    // id parent major:minor root mount-point options [optional fields...] - type source options
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos || line.compare(dash + 3, 8, "cgroup2 ") != 0) continue;
    std::istringstream fields(line.substr(0, dash));
    std::string id, parent, device, root, mountPoint;
    if (!(fields >> id >> parent >> device >> root >> mountPoint)) continue;
    // The mount shows a part of the hierarchy: the cgroup must lie within it, folder by folder.
    const std::vector<std::string> shown = cgroupFolders(mountinfoField(root));
    if (shown.size() > folders.size() || !std::equal(shown.begin(), shown.end(), folders.begin())) continue;
    CgroupPlace place{mountinfoField(mountPoint), {}};
    for (auto folder = folders.begin() + static_cast<std::ptrdiff_t>(shown.size()); folder != folders.end(); ++folder) {
      if (*folder == "..") return std::nullopt;  // above what any mount shows
      place.cgroup /= *folder;
    }
    return place;
  }
  return std::nullopt;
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
  const std::vector<std::string> folders = cgroupFolders(cgroup.string());
  // A cgroup above the root is none of the folders below it.
  if (!folders.empty() && folders.front() == "..") return std::nullopt;
  std::filesystem::path folder = root;
  std::optional<unsigned> processors = processorsOfCpuMax(fileText(folder / "cpu.max"));
  for (const std::string& part : folders) {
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
