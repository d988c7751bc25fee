/*
 * Builds the program's menus, toolbars and key tables as constant data and hands them out by
 * resource id. Small helpers make single menu items, builder functions nest them into trees, and
 * each map sits in a function-local static that is filled on the first call and only read
 * afterwards. The references handed out point into those statics, so callers neither own nor free
 * them. A command is known by its id alone, which is what ties a menu item, a toolbar button, a
 * key and an icon together.
 */
#include "resources/Menus.h"

#include "resources/ResourceIds.h"

#include <map>
#include <stdexcept>

namespace res {

namespace {

// The braces follow the field order of MenuItem (kind, text, commandId, items), so reordering that
// struct means changing all three helpers here. The text is turned into a std::string and must not
// be null.
MenuItem command(const char* text, int id) { return {MenuItem::Kind::Command, text, id, {}}; }
// A popup carries the id 0 too, so a separator has to be recognised by its kind and not by its id.
MenuItem separator() { return {MenuItem::Kind::Separator, {}, 0, {}}; }
// The items come in by value and are moved on, which spares a second deep copy of the whole
// subtree.
MenuItem popup(const char* text, std::vector<MenuItem> items) {
  return {MenuItem::Kind::Popup, text, 0, std::move(items)};
}

// Used by both frameMenu() and menuBar(), so a change here shows in both Help popups.
MenuItem helpPopup() {
  return popup("&Help", {command("Content...\tF1", ID_HELP_CONTENT), command("&About Quirevault...", ID_APP_ABOUT)});
}

// The IDR_MAINFRAME menu. It offers ID_FILE_NEW and ID_FILE_OPEN, which menuBar() does not, and
// has no Edit or Format popup.
std::vector<MenuItem> frameMenu() {
  return {
      popup("&File", {command("&New\tCtrl+N", ID_FILE_NEW), command("&Open...\tCtrl+O", ID_FILE_OPEN),
                      command("&Close", ID_FILE_CLOSE), separator(), command("P&rint Setup...", ID_FILE_PRINT_SETUP),
                      separator(), command("E&xit", ID_APP_EXIT)}),
      popup("&View",
            {command("&Toolbars and Docking Windows", ID_VIEW_TOOLBAR), command("&Status Bar", ID_VIEW_STATUS_BAR)}),
      helpPopup(),
  };
}

// The IDR_QUIREVAULT_TYPE menu. Mnemonics are distinct within one level: File has taken F, so
// Format is marked "Forma&t" and answers to T; likewise Print takes P and "P&rint Setup..." takes
// R. A new item needs a letter that its siblings leave free.
std::vector<MenuItem> menuBar() {
  return {
      popup("&File", {command("&Close", ID_FILE_CLOSE), command("&Save\tCtrl+S", ID_FILE_SAVE), separator(),
                      command("&Print...\tCtrl+P", ID_FILE_PRINT), command("P&rint Setup...", ID_FILE_PRINT_SETUP),
                      separator(), command("E&xit", ID_APP_EXIT)}),
      popup("&Edit", {command("&Undo\tCtrl+Z", ID_EDIT_UNDO), command("&Redo\tCtrl+Y", ID_EDIT_REDO), separator(),
                      command("Cu&t\tCtrl+X", ID_EDIT_CUT), command("&Copy\tCtrl+C", ID_EDIT_COPY),
                      command("&Paste\tCtrl+V", ID_EDIT_PASTE), separator(),
                      command("Select &All\tCtrl+A", ID_EDIT_SELECT_ALL)}),
      popup("Forma&t",
            {command("&Font...", ID_FORMAT_FONT), command("&Color...", ID_FORMAT_COLOR), separator(),
             command("&Bold\tCtrl+B", ID_FORMAT_BOLD), command("&Italic\tCtrl+I", ID_FORMAT_ITALIC),
             command("&Underline\tCtrl+U", ID_FORMAT_UNDERLINE), separator(), command("Left Align", ID_ALIGN_LEFT),
             command("Center Align", ID_ALIGN_CENTER), command("Right Align", ID_ALIGN_RIGHT), separator(),
             command("Insert Image...", ID_INSERT_IMAGE)}),
      popup("&View", {command("&Toolbars", ID_VIEW_TOOLBAR), command("&Status Bar", ID_VIEW_STATUS_BAR)}),
      helpPopup(),
  };
}

// The "Article" popup: every command of the article pane.
MenuItem articlePopup() {
  // The title has no "&" because panePopup() compares the whole text: with "&Article" a search for
  // "Article" would fail. Commands and separators stand in the same order as in
  // IDR_ARTICLE_TOOLBAR, so a change to one usually belongs in the other.
  return popup(
      "Article",
      {command("New Article Database...", ID_NEW_ARTICLE_DATABASE),
       command("Open Article Database...", ID_OPEN_ARTICLE_DATABASE),
       command("Save Article Database", ID_SAVE_ARTICLE_DATABASE), separator(),
       command("New Stage\tCtrl+Alt+N", ID_ARTICLE_NEW_STAGE),
       command("Delete Stage\tAlt+Del", ID_ARTICLE_DELETE_STAGE), separator(),
       command("New Article\tCtrl+N", ID_ARTICLE_NEW_ARTICLE),
       command("Delete Article\tDel", ID_ARTICLE_DELETE_ARTICLE), separator(), command("Rename\tF2", ID_ARTICLE_RENAME),
       command("Delete Selected", ID_ARTICLE_DELETE_SELECTED), command("&Find...\tCtrl+F", ID_ARTICLE_FIND),
       separator(), command("Database Property...\tAlt+Enter", ID_ARTICLE_DATABASE_PROPERTY)});
}

// The "Book" popup: every command of the book pane. Import shows Ctrl+I, which no table binds.
MenuItem bookPopup() {
  // The shortcut labels largely match those of the article popup, but the ids are the book pane's
  // own: "Del" stands beside ID_BOOK_DELETE_BOOK here and ID_ARTICLE_DELETE_ARTICLE there. The
  // order is that of IDR_BOOK_TOOLBAR.
  return popup(
      "Book",
      {command("New Book Database...", ID_NEW_BOOK_DATABASE), command("Open Book Database...", ID_OPEN_BOOK_DATABASE),
       command("Save Book Database...", ID_SAVE_BOOK_DATABASE), separator(),
       command("New Stage\tCtrl+Alt+N", ID_BOOK_NEW_STAGE), command("Delete Stage\tAlt+Del", ID_BOOK_DELETE_STAGE),
       separator(), command("New Book...\tCtrl+N", ID_BOOK_NEW_BOOK), command("Import...\tCtrl+I", ID_BOOK_IMPORT),
       command("Delete Book\tDel", ID_BOOK_DELETE_BOOK), separator(), command("&Rename\tF2", ID_BOOK_RENAME),
       command("Delete Selected", ID_BOOK_DELETE_SELECTED), command("&Find...\tCtrl+F", ID_BOOK_FIND), separator(),
       command("Database Property...\tAlt+Enter", ID_BOOK_DATABASE_PROPERTY)});
}

// The top level of IDR_PANE_MENU is a set of separate popups, not a bar. panePopup() picks one by
// title, so renaming a title here breaks the lookups that use it.
std::vector<MenuItem> paneMenu() {
  return {popup("PopupPanes", {command("&Floating", ID_PANE_FLOATING), command("Doc&kable", ID_PANE_DOCKABLE),
                               command("&Auto Hide", ID_PANE_AUTOHIDE)}),
          articlePopup(), bookPopup()};
}

}  // namespace

const std::vector<MenuItem>& menu(int menuId) {
  // The first call builds all three menus, whichever id it asks for. C++ guarantees that this
  // happens once even when threads race to it, and the map is const from then on.
  static const std::map<int, std::vector<MenuItem>> menus = {
      {IDR_MAINFRAME, frameMenu()}, {IDR_QUIREVAULT_TYPE, menuBar()}, {IDR_PANE_MENU, paneMenu()}};
  // With at() an unknown id throws; it cannot pass for a menu that happens to be empty.
  return menus.at(menuId);
}

// IDR_MAINFRAME is also a key in menu() and accelerators(): one number names a resource of each
// sort, and the function called decides which is meant.
const Toolbar& toolbar(int toolbarId) {
  // Each id is written twice, as the map key and as Toolbar::id, and the two must agree. A 0
  // splits the buttons into groups: "Standard" has 12 entries, three of them 0, which gives nine
  // buttons in four groups.
  static const std::map<int, Toolbar> toolbars = {
      {IDR_MAINFRAME,
       {IDR_MAINFRAME,
        "Standard",
        {ID_OPEN_RFC, ID_FILE_SAVE, 0, ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0,
         ID_FILE_PRINT, ID_HELP_CONTENT}}},
      {IDR_FORMAT_TOOLBAR,
       {IDR_FORMAT_TOOLBAR,
        "Format",
        {ID_FORMAT_FONT, ID_FORMAT_BOLD, ID_FORMAT_ITALIC, ID_FORMAT_UNDERLINE, ID_FORMAT_COLOR, ID_ALIGN_LEFT,
         ID_ALIGN_CENTER, ID_ALIGN_RIGHT, ID_INSERT_IMAGE}}},
      {IDR_ARTICLE_TOOLBAR,
       {IDR_ARTICLE_TOOLBAR,
        "Article",
        {ID_NEW_ARTICLE_DATABASE, ID_OPEN_ARTICLE_DATABASE, ID_SAVE_ARTICLE_DATABASE, 0, ID_ARTICLE_NEW_STAGE,
         ID_ARTICLE_DELETE_STAGE, 0, ID_ARTICLE_NEW_ARTICLE, ID_ARTICLE_DELETE_ARTICLE, 0, ID_ARTICLE_RENAME,
         ID_ARTICLE_DELETE_SELECTED, ID_ARTICLE_FIND, 0, ID_ARTICLE_DATABASE_PROPERTY}}},
      {IDR_BOOK_TOOLBAR,
       {IDR_BOOK_TOOLBAR,
        "Book",
        {ID_NEW_BOOK_DATABASE, ID_OPEN_BOOK_DATABASE, ID_SAVE_BOOK_DATABASE, 0, ID_BOOK_NEW_STAGE, ID_BOOK_DELETE_STAGE,
         0, ID_BOOK_NEW_BOOK, ID_BOOK_IMPORT, ID_BOOK_DELETE_BOOK, 0, ID_BOOK_RENAME, ID_BOOK_DELETE_SELECTED,
         ID_BOOK_FIND, 0, ID_BOOK_DATABASE_PROPERTY}}},
  };
  return toolbars.at(toolbarId);
}

// A key has a meaning only within its table: Ctrl+N is ID_FILE_NEW in the frame's table,
// ID_ARTICLE_NEW_ARTICLE in the article pane's and ID_BOOK_NEW_BOOK in the book pane's. Merging
// the tables would make such keys ambiguous.
const std::vector<Accelerator>& accelerators(int tableId) {
  // Rows are a list and not a map by command, since one command may have several keys: Ctrl+C and
  // Ctrl+Insert both give ID_EDIT_COPY.
  static const std::map<int, std::vector<Accelerator>> tables = {
      {IDR_MAINFRAME,
       {{"Ctrl+C", ID_EDIT_COPY},
        {"Ctrl+Insert", ID_EDIT_COPY},
        {"Ctrl+X", ID_EDIT_CUT},
        {"Shift+Delete", ID_EDIT_CUT},
        {"Ctrl+V", ID_EDIT_PASTE},
        {"Shift+Insert", ID_EDIT_PASTE},
        {"Ctrl+Z", ID_EDIT_UNDO},
        {"Alt+Backspace", ID_EDIT_UNDO},
        {"Ctrl+Y", ID_EDIT_REDO},
        {"Ctrl+A", ID_EDIT_SELECT_ALL},
        {"Ctrl+N", ID_FILE_NEW},
        {"Ctrl+O", ID_FILE_OPEN},
        {"Ctrl+Alt+R", ID_OPEN_RFC},
        {"Ctrl+P", ID_FILE_PRINT},
        {"Ctrl+S", ID_FILE_SAVE},
        {"F6", ID_NEXT_PANE},
        {"Shift+F6", ID_PREV_PANE}}},
      // Alt+Enter is listed with both Return and keypad Enter, which one Windows key code covers.
      {IDR_ARTICLE_ACCELERATORS,
       {{"Alt+Return", ID_ARTICLE_DATABASE_PROPERTY},
        {"Alt+Enter", ID_ARTICLE_DATABASE_PROPERTY},
        {"Del", ID_ARTICLE_DELETE_ARTICLE},
        {"Ctrl+N", ID_ARTICLE_NEW_ARTICLE},
        {"F2", ID_ARTICLE_RENAME},
        {"Alt+Del", ID_ARTICLE_DELETE_STAGE},
        {"Ctrl+Alt+N", ID_ARTICLE_NEW_STAGE},
        {"Ctrl+F", ID_ARTICLE_FIND}}},
      {IDR_BOOK_ACCELERATORS,
       {{"Alt+Return", ID_BOOK_DATABASE_PROPERTY},
        {"Alt+Enter", ID_BOOK_DATABASE_PROPERTY},
        {"Del", ID_BOOK_DELETE_BOOK},
        {"Ctrl+N", ID_BOOK_NEW_BOOK},
        {"F2", ID_BOOK_RENAME},
        {"Alt+Del", ID_BOOK_DELETE_STAGE},
        {"Ctrl+Alt+N", ID_BOOK_NEW_STAGE},
        {"Ctrl+F", ID_BOOK_FIND}}},
  };
  return tables.at(tableId);
}

// The match is exact and case-sensitive and looks at the top level only, so "article" or the title
// of a nested item is not found.
const MenuItem& panePopup(const std::string& title) {
  // The loop variable must stay a reference: the function returns it, and it has to name the
  // element in menu()'s static map, not a copy that dies with the loop.
  for (const MenuItem& item : menu(IDR_PANE_MENU))
    if (item.kind == MenuItem::Kind::Popup && item.text == title) return item;
  throw std::out_of_range("no pane popup " + title);
}

// Covers toolbar buttons as well as some commands found only in menus, such as ID_APP_EXIT.
std::string iconName(int commandId) {
  static const std::map<int, const char*> names = {
      {ID_OPEN_RFC, "document-open-remote"},
      {ID_FILE_SAVE, "document-save"},
      {ID_EDIT_UNDO, "edit-undo"},
      {ID_EDIT_REDO, "edit-redo"},
      {ID_EDIT_CUT, "edit-cut"},
      {ID_EDIT_COPY, "edit-copy"},
      {ID_EDIT_PASTE, "edit-paste"},
      {ID_FILE_PRINT, "document-print"},
      {ID_HELP_CONTENT, "help-contents"},
      {ID_FORMAT_FONT, "preferences-desktop-font"},
      {ID_FORMAT_BOLD, "format-text-bold"},
      {ID_FORMAT_ITALIC, "format-text-italic"},
      {ID_FORMAT_UNDERLINE, "format-text-underline"},
      {ID_FORMAT_COLOR, "format-text-color"},
      {ID_ALIGN_LEFT, "format-justify-left"},
      {ID_ALIGN_CENTER, "format-justify-center"},
      {ID_ALIGN_RIGHT, "format-justify-right"},
      {ID_INSERT_IMAGE, "insert-image"},
      {ID_FILE_OPEN, "document-open"},
      {ID_FILE_NEW, "document-new"},
      {ID_FILE_CLOSE, "document-close"},
      {ID_APP_EXIT, "application-exit"},
      {ID_APP_ABOUT, "help-about"},
      {ID_FILE_PRINT_SETUP, "document-properties"},
      {ID_EDIT_SELECT_ALL, "edit-select-all"},
  };
  // Having no icon is an ordinary answer here, so find() is used where the other lookups use at():
  // ID_BOOK_FIND, for one, has no row and gives "".
  const auto found = names.find(commandId);
  return found == names.end() ? std::string() : std::string(found->second);
}

}  // namespace res
