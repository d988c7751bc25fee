#pragma once
// A main window with the book pane and the search-result pane docked as the program docks
// them, the real RFC reader template, and dialogs answered by the test.

#include "books/widgets/CBookTreeView.h"
#include "database/NodeRecords.h"
#include "framework/MdiFrame.h"
#include "panes/CSearchResultView.h"
#include "panes/OpenDatabase.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QTreeWidgetItem;
class QLineEdit;

namespace booktest {

// Registers the program's RFC reader template with the application (once per program).
void registerRfcReader();

struct BookPaneRig {
  BookPaneRig();
  ~BookPaneRig();

  panes::OpenDatabase articles;  // the article pane's database, as the application holds it
  panes::OpenDatabase database;  // before the frame: the pane closes it when it goes
  framework::MdiFrame frame;
  CBookTreeView* pane;
  CSearchResultView* results;
  // What the dialogs answer; nothing is a cancelled dialog.
  std::optional<std::string> newPath;
  std::optional<std::string> openPath;
  std::optional<std::string> bookPath;
  std::optional<QString> findText;
  std::optional<ImportRequest> importRequest;
  int dialogsShown = 0;

  void run(int commandId);
  bool enabled(int commandId);
  // The items' texts, each followed by its child items in brackets: "A[b c] D".
  QString outline() const;
  QTreeWidgetItem* item(const QString& text) const;
  void select(const QString& text);
  QLineEdit* labelEditor() const;
  void finishEdit(const QString& text, int key);
  // Opens the database at the path in the pane.
  void open(const std::filesystem::path& path);
  // Imports `folder` with the filter into the selected stage.
  void import(const std::filesystem::path& folder, const QString& filter, bool recursive = true);
};

// A book database made through the back end with nodes added in order: {parent id, type,
// name or path}; ids are 1, 2, ... in that order.
struct NodeSpec {
  int parent;
  int type;
  std::string text;
};
void makeBookDatabase(const std::filesystem::path& path, const std::vector<NodeSpec>& nodes);
// The stored nodes, read back through a second connection.
std::vector<BookNodeRecord> storedBooks(const std::filesystem::path& path);
// "text(parent)" of each stored node in id order; books by file name.
std::string storedOutline(const std::filesystem::path& path);
// Writes a small file (making its folders).
void touch(const std::filesystem::path& path, const std::string& content = "x");

}  // namespace booktest
