/*
 * Holds the program's fixed texts in one table keyed by resource id and looks them up.
 * findString() searches the table and hands out the stored pointer, while loadString() builds on
 * it and returns a copy. Messages, pane captions, document strings and command prompts share this
 * one table, so the layout of a text depends on the sort of id it belongs to. Texts come back raw:
 * splitting at newlines and filling in placeholders are left to the caller.
 */
#include "resources/StringTable.h"

#include "resources/ResourceIds.h"

#include <unordered_map>

namespace res {

namespace {

// Command prompts read "status-bar text\ntooltip"; pane captions "title\ntab title";
// document strings "\nwindow\ndocument\nfilter name\nfilter extension\ntype id\ntype name".
const std::unordered_map<int, const char*>& table() {
  // All ids share one number space and the map keeps one text per number, so a new id must not
  // reuse a value. IDS_PRODUCT_TITLE and IDR_MAINFRAME are both 101, hence either finds the
  // product title. Empty fields keep their newline, because position gives a field its meaning:
  // the IDR_ARTICLE_TYPE text splits into seven fields, of which the first, fourth and fifth are
  // empty. Placeholders differ too: the delete questions take %s, AFX_IDP_ASK_TO_SAVE takes %1.
  static const std::unordered_map<int, const char*> strings = {
      {IDS_OLE_INIT_FAILED, "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
      {IDS_PRODUCT_TITLE, "Brenwick Quirevault 2009 Atelier Edition"},
      {IDS_RFC_NOT_FOUND, "Sorry, Brenwick Quirevault cannot find the specify RFC document."},
      {IDS_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
      {IDP_ARTICLES_PANE, "Articles\nArticles"},
      {IDP_BOOKS_PANE, "Books\nBooks"},
      {IDR_ARTICLE_TYPE, "\nArticle\nArticle\n\n\nRFCReader.Document\nRFCReader.Document"},
      {IDS_ARTICLE_DB_FILTER, "Articles Database(*.adb)|*.adb||"},
      {IDS_BOOK_DB_FILTER, "Books Database(*.bdb)|*.bdb||"},
      {IDS_SAVE_TO_DATABASE_FAILED, "Saving to database failed!"},
      {IDS_DATABASE_ALREADY_OPEN, "This database is opened already!"},
      {IDS_CLOSE_OPEN_DATABASE, "Close currently opened database now?"},
      {IDS_CONFIRM_DELETE_SUBTREE,
       "Are you sure to delete the selected node and all its children, as this can not be recovered ?"},
      // Format strings: %s is the item's text.
      {IDS_CONFIRM_DELETE_ARTICLE,
       "Do you want to delete the article \"%s\" ? It cannot be recovered if has been deleted."},
      {IDS_CONFIRM_DELETE_STAGE,
       "Do you want to delete the stage \"%s\" ? It cannot be recovered if has been deleted."},
      {IDS_CONFIRM_DELETE_BOOK, "Do you want to delete the book \"%s\"? It cannot be recovered if has been deleted."},
      {IDS_ALL_FILES_FILTER, "All files(*.*)|*.*||"},
      {IDS_PICTURE_FILTER, "All pictures(*.gif;*.jpg;*.jpeg;*.png)|*.gif;*.jpg;*.jpeg;*.png||"},
      {IDR_RFC_READER_TYPE,
       "\nRFCReader\nRFCReader\nRFC Document (*.txt)\n.txt\nRFCReader.Document\nRFCReader.Document"},
      {IDR_QUIREVAULT_TYPE, "\nQuirevault\nQuirevault\n\n\nQuirevault.Document\nQuirevault.Document"},
      {IDP_SEARCH_RESULT_PANE, "Search Result"},
      {ID_OPEN_RFC, "Open a RFC document from local file system or remote server.\nOpen RFC"},
      {ID_HELP_CONTENT, "Read Brenwick Quirevault 2009 User Guide.\nContent"},
      {AFX_IDS_APP_TITLE, "Brenwick Quirevault 2009 Atelier Edition"},
      {AFX_IDS_IDLEMESSAGE, "Ready"},
      {AFX_IDP_FAILED_TO_OPEN_DOC, "Failed to open document."},
      {AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document."},
      {AFX_IDP_ASK_TO_SAVE, "Save changes to %1?"},
      {ID_INDICATOR_CAPS, "CAP"},
      {ID_INDICATOR_NUM, "NUM"},
      {ID_INDICATOR_SCRL, "SCRL"},
      // The standard prompts of the common commands.
      {ID_FILE_NEW, "Create a new document\nNew"},
      {ID_FILE_OPEN, "Open an existing document\nOpen"},
      {ID_FILE_CLOSE, "Close the active document\nClose"},
      {ID_FILE_SAVE, "Save the active document\nSave"},
      {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
      {ID_FILE_PRINT, "Print the active document\nPrint"},
      {ID_FILE_PRINT_DIRECT, "Print the active document using current options\nQuick Print"},
      {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
      {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
      {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
      {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
      {ID_EDIT_SELECT_ALL, "Select the entire document\nSelect All"},
      {ID_EDIT_UNDO, "Undo the last action\nUndo"},
      {ID_EDIT_REDO, "Redo the previously undone action\nRedo"},
      {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
      {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
      {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
      {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
      {ID_FORMAT_FONT, "Change the font of the selection\nFont"},
      {ID_VIEW_TOOLBAR, "Show or hide the toolbars\nToggle Toolbars"},
      {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle Status Bar"},
  };
  return strings;
}

}  // namespace

// Null means that the id has no text, as for ID_FORMAT_BOLD, which has no row. Otherwise the
// pointer leads to a string literal: it stays valid for the whole run and must not be freed or
// written to.
const char* findString(int id) {
  const auto& strings = table();
  const auto found = strings.find(id);
  return found == strings.end() ? nullptr : found->second;
}

// An id without a text gives "", so a caller that must tell a missing text from an empty one needs
// findString().
std::string loadString(int id) {
  const char* text = findString(id);
  // The null test has to come first, since building a std::string from a null pointer is undefined
  // behaviour.
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace res
