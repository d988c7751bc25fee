#pragma once
// Numeric resource ids of the main program: commands, strings, menus, toolbars, panes,
// dialogs and private messages. The numbers are the ones the stored settings, the
// string table and the command routing are keyed by, so they never change.

namespace res {

// ---- Frame-level resources (menu, accelerators, icon, toolbar, title string) ----
inline constexpr int IDR_MAINFRAME = 101;        // frame menu, accelerators, icon, "Standard" toolbar
inline constexpr int IDR_QUIREVAULT_TYPE = 130;  // start-page template; its menu is the menu bar
inline constexpr int IDR_RFC_READER_TYPE = 128;  // RFC reader template
inline constexpr int IDR_ARTICLE_TYPE = 108;     // article template
inline constexpr int IDR_FORMAT_TOOLBAR = 324;   // "Format" toolbar
inline constexpr int IDR_PANE_MENU = 313;        // pane menus: "PopupPanes", "Article", then "Book"
inline constexpr int IDD_ABOUTBOX = 330;
inline constexpr int IDB_ABOUT_BACKGROUND = 329;

// ---- Docking panes ----
inline constexpr int IDP_ARTICLES_PANE = 106;
inline constexpr int IDP_BOOKS_PANE = 107;
inline constexpr int IDP_SEARCH_RESULT_PANE = 323;

// ---- The "Articles" pane ----
inline constexpr int IDR_ARTICLE_TOOLBAR = 314;
inline constexpr int IDB_ARTICLE_TREE_IMAGES = 317;
inline constexpr int IDR_ARTICLE_ACCELERATORS = 321;
inline constexpr int IDC_ARTICLE_TREE = 255;

// ---- The "Books" pane ----
inline constexpr int IDB_TREE_IMAGES = 310;  // the strip of the book tree and the RFC reader's index trees
inline constexpr int IDR_BOOK_TOOLBAR = 322;
inline constexpr int IDR_BOOK_ACCELERATORS = 326;
inline constexpr int IDC_BOOK_TREE = 255;

// ---- The import dialog ----
inline constexpr int IDD_IMPORT_BOOKS = 327;
inline constexpr int IDC_IMPORT_FOLDER = 1014;
inline constexpr int IDC_IMPORT_BROWSE = 1015;
inline constexpr int IDC_IMPORT_FILTER = 1016;
inline constexpr int IDC_IMPORT_RECURSIVE = 1017;

// ---- About box controls ----
inline constexpr int IDC_ABOUT_TITLE = 1019;
inline constexpr int IDC_ABOUT_WEBLINK = 1020;
inline constexpr int IDC_ABOUT_VERSION = 1022;

// ---- Strings ----
inline constexpr int IDS_OLE_INIT_FAILED = 100;
inline constexpr int IDS_PRODUCT_TITLE = 101;
inline constexpr int IDS_RFC_NOT_FOUND = 103;
inline constexpr int IDS_SOCKETS_INIT_FAILED = 104;
inline constexpr int IDS_ARTICLE_DB_FILTER = 109;
inline constexpr int IDS_BOOK_DB_FILTER = 110;
inline constexpr int IDS_SAVE_TO_DATABASE_FAILED = 111;
inline constexpr int IDS_DATABASE_ALREADY_OPEN = 112;
inline constexpr int IDS_CLOSE_OPEN_DATABASE = 113;
inline constexpr int IDS_CONFIRM_DELETE_SUBTREE = 114;
inline constexpr int IDS_CONFIRM_DELETE_ARTICLE = 116;
inline constexpr int IDS_CONFIRM_DELETE_STAGE = 117;
inline constexpr int IDS_CONFIRM_DELETE_BOOK = 118;
inline constexpr int IDS_ALL_FILES_FILTER = 119;
inline constexpr int IDS_PICTURE_FILTER = 120;
inline constexpr int AFX_IDS_APP_TITLE = 57344;
inline constexpr int AFX_IDS_IDLEMESSAGE = 57345;
inline constexpr int AFX_IDP_FAILED_TO_OPEN_DOC = 61700;
inline constexpr int AFX_IDP_ASK_TO_SAVE = 61708;
inline constexpr int AFX_IDP_FAILED_TO_SAVE_DOC = 61701;

// ---- Application and frame commands ----
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_DIRECT = 57608;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_SELECT_ALL = 57642;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_EDIT_REDO = 57644;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
inline constexpr int ID_FORMAT_FONT = 57696;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_INDICATOR_CAPS = 59137;
inline constexpr int ID_INDICATOR_NUM = 59138;
inline constexpr int ID_INDICATOR_SCRL = 59139;
inline constexpr int ID_CUSTOMIZE = 35001;
inline constexpr int ID_OPEN_RFC = 32771;
inline constexpr int ID_HELP_CONTENT = 32827;

// ---- Pane context menu ----
inline constexpr int ID_PANE_FLOATING = 32774;
inline constexpr int ID_PANE_DOCKABLE = 32775;
inline constexpr int ID_PANE_AUTOHIDE = 32776;

// ---- Format commands (HTML and rich-text editors) ----
inline constexpr int ID_FORMAT_BOLD = 32794;
inline constexpr int ID_FORMAT_ITALIC = 32795;
inline constexpr int ID_FORMAT_UNDERLINE = 32796;
inline constexpr int ID_FORMAT_COLOR = 32797;
inline constexpr int ID_ALIGN_LEFT = 32798;
inline constexpr int ID_ALIGN_CENTER = 32799;
inline constexpr int ID_ALIGN_RIGHT = 32800;
inline constexpr int ID_INSERT_IMAGE = 32802;

// ---- Article tree pane commands ----
inline constexpr int ID_NEW_ARTICLE_DATABASE = 32778;
inline constexpr int ID_OPEN_ARTICLE_DATABASE = 32779;
inline constexpr int ID_SAVE_ARTICLE_DATABASE = 32780;
inline constexpr int ID_ARTICLE_NEW_STAGE = 32781;
inline constexpr int ID_ARTICLE_NEW_ARTICLE = 32782;
inline constexpr int ID_ARTICLE_DELETE_STAGE = 32783;
inline constexpr int ID_ARTICLE_DELETE_ARTICLE = 32784;
inline constexpr int ID_ARTICLE_RENAME = 32791;
inline constexpr int ID_ARTICLE_DATABASE_PROPERTY = 32792;
inline constexpr int ID_ARTICLE_DELETE_SELECTED = 32813;
inline constexpr int ID_ARTICLE_FIND = 32820;

// ---- Book tree pane commands ----
inline constexpr int ID_NEW_BOOK_DATABASE = 32803;
inline constexpr int ID_OPEN_BOOK_DATABASE = 32804;
inline constexpr int ID_SAVE_BOOK_DATABASE = 32805;
inline constexpr int ID_BOOK_NEW_STAGE = 32806;
inline constexpr int ID_BOOK_DELETE_STAGE = 32807;
inline constexpr int ID_BOOK_NEW_BOOK = 32808;
inline constexpr int ID_BOOK_DELETE_BOOK = 32809;
inline constexpr int ID_BOOK_RENAME = 32810;
inline constexpr int ID_BOOK_DATABASE_PROPERTY = 32811;
inline constexpr int ID_BOOK_IMPORT = 32812;
inline constexpr int ID_BOOK_DELETE_SELECTED = 32814;
inline constexpr int ID_BOOK_FIND = 32821;

// ---- Private messages (WM_USER + n) ----
inline constexpr int WM_USER = 0x400;
inline constexpr int WM_OPEN_RFC_FILE = WM_USER + 0x100;  // 0x500

}  // namespace res
