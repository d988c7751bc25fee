#include "updater/ListedName.h"

#include "platform/PathConfinement.h"
#include "platform/Utf8.h"

#include <algorithm>

namespace updater {

namespace fs = std::filesystem;

namespace {

bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

// Whether one encoded character is a control character, C1 ones (U+0080 to U+009F, which
// some terminals obey as well) included.
bool isControlCharacter(std::string_view character) {
  if (character.size() == 1) return isControl(character[0]);
  return character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xc2 &&
         static_cast<unsigned char>(character[1]) < 0xa0;
}

// The length of the well-formed UTF-8 character the text starts with; 0 when it starts
// with a byte that begins none.
std::size_t utf8SequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
  if (length == 0 || length > text.size() || !platform::isValidUtf8(text.substr(0, length))) return 0;
  return length;
}

std::string escapedByte(unsigned char byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  return std::string("\\x") + kDigits[byte >> 4] + kDigits[byte & 0xf];
}

}  // namespace

bool hasControlCharacter(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    // A C1 control is U+0080 to U+009F: 0xC2 then 0x80 to 0x9F in UTF-8, where 0xC2 only
    // ever leads a character.
    if (isControl(text[at]) || isControlCharacter(text.substr(at, 2))) return true;
  }
  return false;
}

std::string withVisibleControls(std::string_view text) {
  std::string visible;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8SequenceLength(text.substr(at));
    if (length == 0) {
      visible += escapedByte(static_cast<unsigned char>(text[at]));
      ++at;
      continue;
    }
    const std::string_view character = text.substr(at, length);
    visible += isControlCharacter(character) ? std::string_view("?") : character;
    at += length;
  }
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
