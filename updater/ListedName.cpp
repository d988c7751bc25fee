#include "updater/ListedName.h"

#include "platform/PathConfinement.h"

#include <algorithm>

namespace updater {

namespace fs = std::filesystem;

namespace {

bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

}  // namespace

bool hasControlCharacter(std::string_view text) { return std::any_of(text.begin(), text.end(), isControl); }

std::string withVisibleControls(std::string_view text) {
  std::string visible(text);
  std::replace_if(visible.begin(), visible.end(), isControl, '?');
  return visible;
}

std::string localName(std::string_view listed) {
  std::string name(listed);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

bool isAcceptableName(std::string_view listed) {
  if (listed.empty() || hasControlCharacter(listed)) return false;
  const fs::path path(localName(listed));
  if (path.is_absolute() || path.has_root_path()) return false;
  // "bin/", "bin//", "bin/." name a folder, not a file: nothing may be put in its place.
  const fs::path last = path.filename();
  if (last.empty() || last == "." || last == "..") return false;
  return std::none_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
}

std::optional<fs::path> confinedPath(const fs::path& base, std::string_view listed) {
  if (!isAcceptableName(listed) || base.empty()) return std::nullopt;
  fs::path path = base / localName(listed);
  if (!platform::isPathInside(base, path)) return std::nullopt;
  return path;
}

}  // namespace updater
