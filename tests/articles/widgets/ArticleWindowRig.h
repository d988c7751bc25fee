#pragma once
// A main window holding the article pane on a real article database, the article
// template with the real document, frame and tabbed view, and the content of articles
// read and written through a second connection, as another program would.

#include "framework/DocumentTemplate.h"
#include "framework/MdiFrame.h"
#include "panes/OpenDatabase.h"
#include "tests/articles/widgets/ArticleTreeNodes.h"

#include <QByteArray>

#include <filesystem>
#include <string>
#include <vector>

class CArticleDoc;
class CArticleTreeView;
class CArticleView;
class CCodeEditView;
class CHtmlTextView;

namespace articlewindowtest {

struct StoredContent {
  std::string html;
  std::string richText;
  std::string code;
  std::string language;
};

// The scheme names shipped beside the program (the runnable program folder).
std::vector<std::string> shippedSchemeNames();
std::filesystem::path shippedSchemeFolder();

// The code editor's whole text, zero bytes included.
std::string codeText(CCodeEditView& view);
void appendCode(CCodeEditView& view, const std::string& text);

struct ArticleWindowRig {
  // A new database in `folder`; TMPDIR points at `folder`/tmp while the rig lives.
  explicit ArticleWindowRig(const std::filesystem::path& folder);
  ~ArticleWindowRig();

  // A new article with this content stored (no content row when `store` is false).
  int addArticle(const std::string& name, const StoredContent& content, bool store = true);
  // Stores or reads an article's content through a second connection.
  void store(int articleId, const StoredContent& content) const;
  StoredContent stored(int articleId) const;
  // What the sqlite3 tool prints for the SQL on the database file (rows one a line).
  std::string tool(const std::string& sql) const;

  // Opens the article as a double click in the tree does; the document opened.
  CArticleDoc* open(int articleId);
  CArticleView* articleView(CArticleDoc* document) const;
  CHtmlTextView* html(CArticleDoc* document) const;
  CCodeEditView* code(CArticleDoc* document) const;
  // Closes the document's window as the user does.
  void close(CArticleDoc* document);
  // The "qva" files left in the temporary folder.
  std::vector<std::filesystem::path> leftoverTemporaryFiles() const;

  std::filesystem::path folder;
  std::filesystem::path databasePath;
  std::filesystem::path temporaryFolder;
  QByteArray previousTmpdir;
  panes::OpenDatabase database;
  framework::DocumentTemplate articleTemplate;
  framework::MdiFrame frame;
  CArticleTreeView* pane;

  // The pane's tree and its node with the text, asked through the node handles.
  articletest::Tree tree() const;
  articletest::Node item(const QString& text) const { return tree()->find(text); }
};

}  // namespace articlewindowtest
