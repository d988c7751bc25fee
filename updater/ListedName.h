#pragma once
// Names that come from a file list or a stored backup row are paths relative to a base
// folder (the installation folder). They are checked before anything is written or
// deleted under them: nothing from outside may lead out of the base.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace updater {

// Whether the UTF-8 text holds a control character: C0 (below U+0020), DEL, or C1 (U+0080
// to U+009F, which some terminals obey as well). XML cannot carry most of them, and no
// real file name of a list does.
bool hasControlCharacter(std::string_view text);

// The text as messages and terminals may show it: every control character (C1 ones too)
// as '?', and every byte that is not part of well-formed UTF-8 as "\xNN".
std::string withVisibleControls(std::string_view text);

// The listed name as a relative path: every '\' becomes '/'.
std::string localName(std::string_view listed);

// True when the name may be used below a base folder: not empty, not absolute after
// '\' is mapped to '/', no ".." component, a last component that names a file (not
// empty, as after a trailing separator, nor "."), and no control character (NUL, CR, LF,
// C1 ones and the rest of them, which no real file name of a list carries).
bool isAcceptableName(std::string_view listed);

// The path of the listed name below `base`; nothing when the name is refused or the
// path, with its links followed, would not lie strictly inside `base`.
std::optional<std::filesystem::path> confinedPath(const std::filesystem::path& base, std::string_view listed);

}  // namespace updater
