#pragma once
// The records a file list yields: one file that needs updating, with the actions that
// run before and after it is replaced.

#include <cstdint>
#include <string>
#include <vector>

namespace updater {

// Action types as file lists name them ("commandline", "msgbox", ...), numbered as stored.
enum UpdateActionType : int {
  kActionCommandLine = 1,
  kActionMessage = 2,
  kActionBatch = 3,
  kActionVbs = 4,
  kActionJs = 5,
  kActionRuby = 6,
  kActionRegister = 7,
  kActionUnregister = 8,
};

// Show codes a list's `showwindows` gives; they mean nothing here and are only kept.
inline constexpr std::uint16_t kShowHidden = 0;
inline constexpr std::uint16_t kShowNormal = 1;

}  // namespace updater

struct UpdateAction {
  bool wait = true;
  std::uint16_t showCommand = updater::kShowHidden;
  int type = 0;  // an updater::UpdateActionType
  std::string content;
  // The owning entry's name exactly as listed ('/' kept).
  std::string itemPath;
};

struct UpdateFileEntry {
  bool skipIfExists = false;
  int listRow = -1;  // set by the dialog that lists the entry
  // Listed size in bytes; -1 when the list gives none.
  std::int64_t size = -1;
  std::string name;  // as listed, relative to the installation folder
  std::string hash;  // as listed (MD5, lower-case hexadecimal when well made)
  std::vector<UpdateAction> preActions;
  std::vector<UpdateAction> postActions;
};
