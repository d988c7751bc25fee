#pragma once
// The window of the "Articles" pane: a tool bar over the tree of stages and articles of one
// article database. The article database is handed in (the application owns it); the pane
// opens and closes it, the article documents load and save their content through it, and
// the search-result pane opens articles through OpenArticle.
//
// The tree is a view over the records (articles::ArticleNodeModel): a reload reads them
// anew, and every change the pane makes (new stage or article, rename, delete) updates them
// with the database, so that the tree, Find, Delete Selected and OpenArticle see the same.
// Deleting articles closes their open documents without storing them.

#include "articles/widgets/ArticleNodeModel.h"
#include "database/NodeRecords.h"
#include "panes/DatabaseTreePane.h"
#include "panes/OfficeTreeBehaviour.h"

#include <QPointer>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace framework {
class Document;
class DocumentTemplate;
}  // namespace framework

class CArticleTreeView : public panes::DatabaseTreePane {
  Q_OBJECT
 public:
  CArticleTreeView(panes::OpenDatabase& database, QWidget* parent = nullptr);

  // Where the article documents live; may answer null (then nothing is opened). By
  // default: the application's article template.
  void SetArticleTemplateProvider(std::function<framework::DocumentTemplate*()> provider);

  // Reads the whole tree from the database again and rebuilds the items. False when the
  // database could not be read whole; then no item and no record is kept.
  bool ReloadTree();
  // Erases the map entry of a document that is closing.
  void ForgetArticleDocument(framework::Document* document);
  // Activates the open document of the article, or opens and loads one.
  void OpenArticle(int nodeId);
  // Closes every article document, each stored first as its window's close stores it,
  // while the database is still open: New and Open do it before replacing the database.
  // False, with the documents from there on still open, when the user kept a window whose
  // changes could not be stored.
  bool CloseArticleDocuments();
  // Reads the tree again once the running command has ended, so that no tree is rebuilt
  // under it: for a document that found its article deleted by another program.
  void ReloadTreeLater();

  // Commands.
  void OnNewArticleDatabase();
  void OnOpenArticleDatabase();
  void OnSaveArticleDatabase();
  void OnDatabaseProperty();
  void OnNewStage();
  void OnNewArticle();
  void OnDeleteStage();
  void OnDeleteArticle();
  void OnRename();
  void OnDeleteSelected();
  void OnFindInDatabase();

  // The records as the database holds them (a copy).
  std::vector<ArticleNodeRecord> Records() const { return m_model->records(); }
  // The tree control and the model it shows.
  panes::OfficeTreeView* Tree() const { return m_tree; }
  articles::ArticleNodeModel* Model() const { return m_model; }
  // The document recorded for a node of the tree, or null.
  framework::Document* DocumentOf(const QModelIndex& node) const;

 protected:
  bool CloseDocuments() override { return CloseArticleDocuments(); }
  bool CreateTables(CDatabaseLayer& database) override;
  void RebuildTree() override { ReloadAfterChange(); }
  bool LoadTree() override { return ReloadTree(); }
  void ClearTreeState() override;

 private:
  CArticleTreeView(panes::OpenDatabase& database, articles::ArticleNodeModel* model, QWidget* parent);

  void RegisterCommandHandlers();

  // The selected node, or an invalid index.
  QModelIndex SelectedNode() const;
  bool SelectedIsOfImage(int image) const;
  // The id of the stage a new node goes to: the selected stage, the selected article's
  // parent, or 0 for the top level.
  int FindTargetStage() const;
  // The node as a deletion starts from it.
  panes::DatabaseCommandFlow::ShownNode ShownNodeOf(const QModelIndex& node) const;
  struct NewNodeKind;
  // Adds a node to the database and to the tree under the target stage; an invalid index,
  // with a message, when the database does not add it.
  QModelIndex AddNewNode(const NewNodeKind& kind);
  // Appends the record to the model and shows its stage (if any) expanded.
  void AppendToExpandedStage(ArticleNodeRecord record);
  bool CommitLabel(const QModelIndex& node, const QString& text);
  // Reloads after a change the database made to the tree; a database that can no longer be
  // read is closed with a message.
  void ReloadAfterChange();
  // Closes the documents of deleted articles without storing them.
  void CloseDeletedArticles(std::vector<int> articleIds);
  // Erases the map entries of deleted nodes.
  void ForgetDocumentsOf(std::vector<int> nodeIds);
  void OnNodeDoubleClicked(const QModelIndex& node);

  framework::DocumentTemplate* ArticleTemplate() const;
  framework::Document* FindOpenArticleDocument(int articleId) const;
  bool ActivateArticleDocument(int articleId) const;
  // A new document of the article template with the title; null when none opens.
  framework::Document* NewArticleDocument(const std::string& title);
  // A new document that loads the article.
  framework::Document* OpenArticleDocument(const std::string& title, int articleId);
  framework::Document* DocumentOf(int nodeId) const;
  void RecordDocument(int nodeId, framework::Document* document);

  articles::ArticleNodeModel* m_model;
  panes::OfficeTreeView* m_tree;
  // The documents opened from the tree, by node id. Not owned; a QPointer never leaves a
  // dangling entry behind.
  std::map<int, QPointer<framework::Document>> m_documentByNode;

  std::function<framework::DocumentTemplate*()> m_articleTemplate;
};
