#include "updater/StaleTemporaries.h"

#include "updater/ListedName.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace updater {

namespace {

// The part a temporary's name adds around the target's: '.', then ".XXXXXX.tmp".
constexpr std::size_t kRandomLength = 6;
const std::string kSuffix = ".tmp";

// The target name a temporary was made for; empty when the name is not of that form.
std::string targetOf(const std::string& name) {
  const std::size_t tail = 1 + kRandomLength + kSuffix.size();
  if (name.size() <= 1 + tail || name.front() != '.' ||
      name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
    return {};
  const std::size_t dot = name.size() - tail;
  if (name[dot] != '.') return {};
  const auto random = name.begin() + static_cast<std::ptrdiff_t>(dot + 1);
  if (!std::all_of(random, random + kRandomLength, [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
    return {};
  return name.substr(1, dot - 1);
}

}  // namespace

void removeStaleTemporaries(const fs::path& installFolder, const std::vector<std::string>& names) {
  std::map<fs::path, std::set<std::string>> targetsByFolder;
  for (const std::string& listed : names) {
    const auto target = confinedPath(installFolder, listed);
    if (target) targetsByFolder[target->parent_path()].insert(target->filename().string());
  }
  for (const auto& [folder, targets] : targetsByFolder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code statusError;
      if (targets.count(targetOf(it->path().filename().string())) == 0 ||
          !fs::is_regular_file(it->symlink_status(statusError)))
        continue;
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

}  // namespace updater
