#pragma once
// Menus, toolbars and accelerator tables of the main program, as data.
// Item texts follow the menu convention: "&" marks the mnemonic, a tab separates the
// shortcut shown beside the item (which is only a label: the accelerator table binds keys).

#include <string>
#include <vector>

namespace res {

struct MenuItem {
  enum class Kind { Command, Separator, Popup };
  Kind kind = Kind::Command;
  std::string text;             // Command and Popup
  int commandId = 0;            // Command
  std::vector<MenuItem> items;  // Popup
};

// A menu resource: its top-level popups (menus 101, 130 and 313). Throws
// std::out_of_range for an unknown id.
const std::vector<MenuItem>& menu(int menuId);

struct Toolbar {
  int id = 0;
  std::string name;
  std::vector<int> buttons;  // command ids; 0 is a separator
};

// Toolbars 101 ("Standard") and 324 ("Format"). Throws std::out_of_range for an unknown id.
const Toolbar& toolbar(int toolbarId);

struct Accelerator {
  std::string keys;  // portable key text such as "Ctrl+Alt+R"
  int commandId = 0;
};

// The accelerator table 101 (alternates included, in table order).
const std::vector<Accelerator>& accelerators(int tableId);

// The freedesktop icon-theme name shown for a command's toolbar button, or "" when none.
std::string iconName(int commandId);

}  // namespace res
