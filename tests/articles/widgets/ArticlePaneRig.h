#pragma once
// A main window with the article pane and the search-result pane docked as the program
// docks them, an article template of test documents, and dialogs answered by the test.

#include "articles/widgets/CArticleTreeView.h"
#include "articles/widgets/IArticleDocument.h"
#include "database/NodeRecords.h"
#include "framework/ChildFrame.h"
#include "framework/Document.h"
#include "framework/MdiFrame.h"
#include "framework/View.h"
#include "panes/CSearchResultView.h"
#include "panes/OpenDatabase.h"
#include "tests/articles/widgets/ArticleTreeNodes.h"

#include <QPoint>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLineEdit;

namespace articletest {

// An article document that records the loads asked of it.
class TestArticleDoc : public framework::Document, public IArticleDocument {
 public:
  int GetArticleId() const override { return m_articleId; }
  void SetArticleId(int articleId) override { m_articleId = articleId; }
  bool LoadArticle(const std::string& title, int articleId) override {
    loads.emplace_back(title, articleId);
    m_articleId = articleId;
    return true;
  }
  void DiscardContent() override { discarded = true; }
  bool SaveKeepingWindow() override { return saveModified(); }
  std::vector<std::pair<std::string, int>> loads;
  bool discarded = false;

 private:
  int m_articleId = 0;
};

// The application's article template (registered once per test program).
framework::DocumentTemplate& articleTemplate();
// The article documents open now.
std::vector<TestArticleDoc*> openArticleDocuments();

// A whole double click (press, release, double click, release) at a point of the widget.
void doubleClickAt(QWidget* widget, QPoint position);

struct PaneRig {
  PaneRig();
  ~PaneRig();

  panes::OpenDatabase database;  // before the frame: the pane closes it when it goes
  framework::MdiFrame frame;
  CArticleTreeView* pane;
  CSearchResultView* results;
  // What the dialogs answer; nothing is a cancelled dialog.
  std::optional<std::string> newPath;
  std::optional<std::string> openPath;
  std::optional<QString> findText;
  int dialogsShown = 0;

  void run(int commandId);
  bool enabled(int commandId);
  // The top-level items' texts, each followed by its children in brackets: "A[b c] D".
  QString outline() const;
  Node item(const QString& text) const;
  // The pane's tree, asked through the node handles.
  Tree tree() const { return Tree(pane->Tree()); }
  // Double-clicks the item with that text.
  void doubleClick(const QString& text);
  // The open label editor, or null.
  QLineEdit* labelEditor() const;
  // Types `text` into the open label editor and ends the edit with `key` (Return, Escape).
  void finishEdit(const QString& text, int key);
};

// A database file made through the back end, with nodes added in the order given:
// {parent id, type, name}; ids are 1, 2, ... in that order.
struct NodeSpec {
  int parent;
  int type;
  std::string name;
};
void makeDatabase(const std::filesystem::path& path, const std::vector<NodeSpec>& nodes);
// The stored nodes, read back through a second connection.
std::vector<ArticleNodeRecord> storedNodes(const std::filesystem::path& path);
// The stored name of a node, or nothing.
std::optional<std::string> storedName(const std::filesystem::path& path, int id);

}  // namespace articletest
