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
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> files;  // folder under the root, cpu.max
    std::optional<unsigned> processors;
  };
  const Case cases[] = {
      {"no quota anywhere", {{"", "max 100000"}, {"a", "max 100000"}}, std::nullopt},
      {"no cpu.max files", {}, std::nullopt},
      {"the process's own cgroup", {{"a", "max 100000"}, {"a/b", "250000 100000"}}, 3u},
      {"a parent's tighter quota", {{"a", "100000 100000"}, {"a/b", "400000 100000"}}, 1u},
      {"the hierarchy's root", {{"", "200000 100000"}}, 2u},
      {"a sibling's quota does not count", {{"a/c", "100000 100000"}}, std::nullopt},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    const fs::path root = qvtest::freshFolder() / "cgroup";
    fs::create_directories(root / "a" / "b");
    fs::create_directories(root / "a" / "c");
    for (const auto& [folder, text] : item.files) std::ofstream(root / folder / "cpu.max") << text << '\n';
    EXPECT_EQ(processorsOfCgroup(root, "/a/b"), item.processors);
  }
}

// The kernel writes a space, tab, newline and backslash in a mount's root and mount point
// as octal escapes ("\040"); the place read must be the folder's real name.
TEST(UsableProcessors, TheCgroupIsFoundWhereTheUnifiedHierarchyIsMounted) {
  using Place = std::optional<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    std::string mountinfo;
    std::string cgroups;
    Place place;  // mount point, cgroup below it
  };
  const std::string v1 = "35 29 0:30 / /sys/fs/cgroup/cpu rw shared:9 - cgroup cgroup rw,cpu\n";
  const Case cases[] = {
      {"the usual mount", "29 23 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw\n",
       "0::/user.slice/app\n", Place{{"/sys/fs/cgroup", "/user.slice/app"}}},
      {"beside the v1 hierarchies", v1 + "30 29 0:27 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n",
       "4:cpu:/x\n0::/user.slice\n", Place{{"/sys/fs/cgroup/unified", "/user.slice"}}},
      {"a mount point with a space", "29 23 0:26 / /run/my\\040cgroups rw - cgroup2 none rw\n", "0::/a\n",
       Place{{"/run/my cgroups", "/a"}}},
      {"a mount point with a tab, newline and backslash",
       "29 23 0:26 / /run/t\\011n\\012b\\134 rw - cgroup2 none rw\n", "0::/a\n",
       Place{{"/run/t\tn\nb\\", "/a"}}},
      {"a mount that shows a part of the hierarchy", "29 23 0:26 /a /sys/fs/cgroup rw - cgroup2 none rw\n",
       "0::/a/b\n", Place{{"/sys/fs/cgroup", "/b"}}},
      {"the part's root itself", "29 23 0:26 /a /sys/fs/cgroup rw - cgroup2 none rw\n", "0::/a\n",
       Place{{"/sys/fs/cgroup", ""}}},
      {"a part whose root has a space", "29 23 0:26 /my\\040part /c rw - cgroup2 none rw\n", "0::/my part/b\n",
       Place{{"/c", "/b"}}},
      {"a cgroup beside the part, its name longer", "29 23 0:26 /a /sys/fs/cgroup rw - cgroup2 none rw\n",
       "0::/ab/c\n", std::nullopt},
      {"no cgroup2 mount", v1, "0::/a\n", std::nullopt},
      {"no unified cgroup", "29 23 0:26 / /sys/fs/cgroup rw - cgroup2 none rw\n", "4:cpu:/x\n", std::nullopt},
      {"a cut line", "29 23 0:26 / - cgroup2 none rw\n", "0::/a\n", std::nullopt},
      {"nothing", "", "", std::nullopt},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    const std::optional<platform::CgroupPlace> place = platform::unifiedCgroupOf(item.mountinfo, item.cgroups);
    Place seen;
    if (place) seen = Place{{place->mountPoint.string(), place->cgroup.string()}};
    EXPECT_EQ(seen, item.place);
  }
}

// On a thread of its own, so that the test's own affinity is left as it was.
unsigned usableWhenPinnedTo(const std::vector<int>& processors) {
  unsigned usable = 0;
  std::thread([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int processor : processors) CPU_SET(processor, &set);
    if (::sched_setaffinity(0, sizeof set, &set) == 0) usable = platform::usableProcessors();
  }).join();
  return usable;
}

TEST(UsableProcessors, AThreadPinnedToFewerProcessorsMayUseOnlyThose) {
  const unsigned all = platform::usableProcessors();
  EXPECT_GE(all, 1u);
  EXPECT_LE(all, std::max(1u, std::thread::hardware_concurrency()));
  cpu_set_t own;
  ASSERT_EQ(::sched_getaffinity(0, sizeof own, &own), 0);
  std::vector<int> allowed;
  for (int processor = 0; processor < CPU_SETSIZE; ++processor)
    if (CPU_ISSET(processor, &own)) allowed.push_back(processor);
  EXPECT_EQ(usableWhenPinnedTo({allowed.front()}), 1u);
  if (allowed.size() > 1) {
    EXPECT_EQ(usableWhenPinnedTo({allowed[0], allowed[1]}), std::min(2u, all));
  }
}

}  // namespace
