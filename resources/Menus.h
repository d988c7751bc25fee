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

// A menu resource: its top-level popups (IDR_MAINFRAME, IDR_QUIREVAULT_TYPE and
// IDR_PANE_MENU). Throws std::out_of_range for an unknown id.
const std::vector<MenuItem>& menu(int menuId);

struct Toolbar {
  int id = 0;
  std::string name;
  std::vector<int> buttons;  // command ids; 0 is a separator
};

// Toolbars IDR_MAINFRAME ("Standard"), IDR_FORMAT_TOOLBAR ("Format") and the panes'
// IDR_ARTICLE_TOOLBAR and IDR_BOOK_TOOLBAR. Throws std::out_of_range for an unknown id.
const Toolbar& toolbar(int toolbarId);

struct Accelerator {
  std::string keys;  // portable key text such as "Ctrl+Alt+R"
  int commandId = 0;
};

// The accelerator tables IDR_MAINFRAME, IDR_ARTICLE_ACCELERATORS and IDR_BOOK_ACCELERATORS (alternates included,
// in table order). Throws std::out_of_range for an unknown id.
const std::vector<Accelerator>& accelerators(int tableId);

// The popup of a pane's commands: the popup of IDR_PANE_MENU with that title ("Article", "Book").
// Throws std::out_of_range when there is none.
const MenuItem& panePopup(const std::string& title);

// The freedesktop icon-theme name shown for a command's toolbar button, or "" when none.
std::string iconName(int commandId);

}  // namespace res
