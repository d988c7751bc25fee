// The processors a process may use: its affinity mask and its cgroup's CPU quota, not
// only the processors the machine has.

#include "platform/UsableProcessors.h"

#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::processorsOfCgroup;
using platform::processorsOfCpuMax;

// The quota is divided by the period and rounded up: 150000 / 100000 is 1.5 and gives 2, and 1 /
// 1000000 still gives 1. A zero or negative number, a missing period, text that is no number and a
// number too large for 64 bits all mean no quota, not zero processors.
TEST(UsableProcessors, ACpuQuotaIsRoundedUpToWholeProcessors) {
  const std::pair<const char*, std::optional<unsigned>> cases[] = {
      {"max 100000\n", std::nullopt},
      {"100000 100000\n", 1u},
      {"150000 100000\n", 2u},
      {"50000 100000\n", 1u},
      {"800000 100000\n", 8u},
      {"1 1000000\n", 1u},
      {"0 100000\n", std::nullopt},
      {"100000 0\n", std::nullopt},
      {"-100000 100000\n", std::nullopt},
      {"100000\n", std::nullopt},
      {"", std::nullopt},
      {"lots 100000\n", std::nullopt},
      {"99999999999999999999999 1\n", std::nullopt},
  };
  for (const auto& [text, processors] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(processorsOfCpuMax(text), processors);
  }
}

TEST(UsableProcessors, TheTightestQuotaOnTheWayDownTheCgroupCounts) {
  // The cgroup member stands last with a default, so that only the rows about unusual paths have
  // to name one.
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> files;  // folder under the root, cpu.max
    std::optional<unsigned> processors;
    const char* cgroup = "/a/b";
  };
  // Each row sets cpu.max files and expects the smallest rounded quota on the path from the root
  // to the cgroup. In the parent row, a/b alone would give 4 and its parent a gives 1, so the
  // answer is 1. In the own-cgroup row, 250000 / 100000 is 2.5 and gives 3.
  const Case cases[] = {
      {"no quota anywhere", {{"", "max 100000"}, {"a", "max 100000"}}, std::nullopt},
      {"no cpu.max files", {}, std::nullopt},
      {"the process's own cgroup", {{"a", "max 100000"}, {"a/b", "250000 100000"}}, 3u},
      {"a parent's tighter quota", {{"a", "100000 100000"}, {"a/b", "400000 100000"}}, 1u},
      {"the hierarchy's root", {{"", "200000 100000"}}, 2u},
      {"a sibling's quota does not count", {{"a/c", "100000 100000"}}, std::nullopt},
      // ".." leaves the folder before it: the path leads to a/c, not through a/b.
      {"a path that goes back up", {{"a/b", "100000 100000"}, {"a/c", "300000 100000"}}, 3u, "/a/b/../c"},
      {"a path that ends going up", {{"a", "200000 100000"}, {"a/b", "100000 100000"}}, 2u, "/a/b/.."},
      {"a path through .", {{"a/b", "200000 100000"}}, 2u, "/a/./b/"},
      // Above the root (a cgroup beside a namespace's own): none of the folders below it.
      {"a path above the root", {{"", "200000 100000"}, {"a/b", "100000 100000"}}, std::nullopt, "/../a/b"},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    const fs::path root = qvtest::freshFolder() / "cgroup";
    // The folders are made for every row, even those without files, because std::ofstream creates
    // no folders and a failed open would go unnoticed here.
    fs::create_directories(root / "a" / "b");
    fs::create_directories(root / "a" / "c");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the quota is read. An empty folder name puts cpu.max in the root itself.
    for (const auto& [folder, text] : item.files) std::ofstream(root / folder / "cpu.max") << text << '\n';
    EXPECT_EQ(processorsOfCgroup(root, item.cgroup), item.processors);
  }
}

TEST(UsableProcessors, TheCgroupIsFoundUnderTheMountThatShowsIt) {
  // The lines of /proc/self/mountinfo before " - "; the type and source follow.
  const auto mount = [](const std::string& root, const std::string& point, const char* type = "cgroup2") {
    // In a mountinfo line the fourth field is the part of the hierarchy that is mounted and the
    // fifth is the mount point. The file system type comes first after the " - ", and it is what
    // tells cgroup2 from the older kind.
    return "30 24 0:26 " + root + " " + point + " rw,nosuid shared:4 - " + type + " cgroup2 rw\n";
  };
  // A mount of type cgroup must be passed over even though its root "/" would hold any cgroup
  // path.
  const std::string v1 = mount("/", "/sys/fs/cgroup/cpu", "cgroup");
  struct Case {
    const char* what;
    std::string cgroup, mountinfo;
    std::optional<std::pair<std::string, std::string>> place;  // mount point, cgroup below it
  };
  // The expected place is the mount point plus what is left of the "0::" path once the mount's
  // root is taken off: "/a/b" under a mount of "/a" at "/cg" gives "/cg" and "b". Prefixes count
  // by whole path components and after ".." is resolved, so "/a/x/../b" also leaves "b", while
  // "/a/../b" lies outside "/a" and gives nothing.
  const Case cases[] = {
      {"the whole hierarchy", "0::/user.slice/app\n", mount("/", "/sys/fs/cgroup"),
       std::pair<std::string, std::string>{"/sys/fs/cgroup", "user.slice/app"}},
      {"beside the v1 hierarchies", "1:cpu:/x\n0::/a/b\n", v1 + mount("/", "/sys/fs/cgroup/unified"),
       std::pair<std::string, std::string>{"/sys/fs/cgroup/unified", "a/b"}},
      {"a mount of a part", "0::/a/b\n", mount("/a", "/cg"), std::pair<std::string, std::string>{"/cg", "b"}},
      {"the part itself", "0::/a\n", mount("/a", "/cg"), std::pair<std::string, std::string>{"/cg", ""}},
      // "/a" holds "/a/b", not "/ab".
      {"a root that is only a prefix of the name", "0::/ab/c\n", mount("/a", "/cg"), std::nullopt},
      {"the mount that holds it of two", "0::/ab/c\n", mount("/a", "/one") + mount("/ab", "/two"),
       std::pair<std::string, std::string>{"/two", "c"}},
      {"a cgroup path that goes back up", "0::/a/x/../b\n", mount("/a", "/cg"),
       std::pair<std::string, std::string>{"/cg", "b"}},
      {"a cgroup that leaves the mount's part", "0::/a/../b\n", mount("/a", "/cg"), std::nullopt},
      {"a cgroup beside the namespace's root", "0::/../sibling\n", mount("/", "/sys/fs/cgroup"), std::nullopt},
      {"a mount from beside the namespace's root", "0::/../sibling/x\n", mount("/../sibling", "/cg"),
       std::pair<std::string, std::string>{"/cg", "x"}},
      // The kernel escapes a space, a tab, a line break and a backslash in both paths.
      {"escaped names", "0::/my group/t\tb\\c\n", mount("/my\\040group", "/mnt/cgroup\\040two\\011\\012\\134x"),
       std::pair<std::string, std::string>{"/mnt/cgroup two\t\n\\x", "t\tb\\c"}},
      {"no cgroup2 mount", "0::/a\n", v1, std::nullopt},
      {"no unified cgroup", "1:cpu:/a\n", mount("/", "/sys/fs/cgroup"), std::nullopt},
      {"a cut line", "0::/a\n", "29 23 0:26 / - cgroup2 none rw\n", std::nullopt},
      {"nothing", "", "", std::nullopt},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    const std::optional<platform::CgroupPlace> place = platform::unifiedCgroupPlace(item.cgroup, item.mountinfo);
    // This must be an ASSERT: the lines below dereference both optionals, and the continue looks
    // at only one of them.
    ASSERT_EQ(place.has_value(), item.place.has_value());
    if (!place) continue;
    EXPECT_EQ(place->mountPoint, fs::path(item.place->first));
    EXPECT_EQ(place->cgroup, fs::path(item.place->second));
  }
}

// On a thread of its own, so that the test's own affinity is left as it was.
unsigned usableWhenPinnedTo(const std::vector<int>& processors) {
  // Stays 0 if the affinity cannot be set. No expectation below accepts 0, so that failure shows
  // up as a failed test.
  unsigned usable = 0;
  std::thread([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int processor : processors) CPU_SET(processor, &set);
    // Process id 0 means the calling thread, so the mask narrows this short-lived thread alone.
    // The count must be taken on this same thread to see the mask.
    if (::sched_setaffinity(0, sizeof set, &set) == 0) usable = platform::usableProcessors();
  }).join();
  return usable;
}

TEST(UsableProcessors, AThreadPinnedToFewerProcessorsMayUseOnlyThose) {
  const unsigned all = platform::usableProcessors();
  EXPECT_GE(all, 1u);
  // hardware_concurrency may return 0 when the number is unknown; the max keeps the upper bound
  // from contradicting the lower bound of 1.
  EXPECT_LE(all, std::max(1u, std::thread::hardware_concurrency()));
  cpu_set_t own;
  ASSERT_EQ(::sched_getaffinity(0, sizeof own, &own), 0);
  // The processors are taken from the current mask rather than assumed to be 0 and 1, since the
  // test may itself run under a mask that leaves those out.
  std::vector<int> allowed;
  for (int processor = 0; processor < CPU_SETSIZE; ++processor)
    if (CPU_ISSET(processor, &own)) allowed.push_back(processor);
  EXPECT_EQ(usableWhenPinnedTo({allowed.front()}), 1u);
  if (allowed.size() > 1) {
    // Two pinned processors can still count as one when a CPU quota is tighter than the mask,
    // hence the min with the count taken before pinning.
    EXPECT_EQ(usableWhenPinnedTo({allowed[0], allowed[1]}), std::min(2u, all));
  }
}

}  // namespace
