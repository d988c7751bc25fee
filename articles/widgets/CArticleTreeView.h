#pragma once
// The window of the "Articles" pane: a tool bar over the tree of stages and articles of one
// article database. The article database is handed in (the application owns it); the pane
// opens and closes it, the article documents load and save their content through it, and
// the search-result pane opens articles through OpenArticle.
//
// m_records and m_itemById follow the tree as shown: a reload reads them anew, and every
// change the pane makes (new stage or article, rename, delete) updates them with the tree
// and the database, so that Find, Delete Selected and OpenArticle see what the user sees.
// Deleting articles closes their open documents without storing them.

#include "database/NodeRecords.h"
#include "panes/DatabaseTreePane.h"

#include <QPointer>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QTreeWidgetItem;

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
  // Closes every article document without asking (each stores its content as it closes),
  // while the database is still open: New and Open do it before replacing the database.
  void CloseArticleDocuments();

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

  const std::vector<ArticleNodeRecord>& Records() const { return m_records; }
  // The document recorded for a tree item, or null.
  framework::Document* DocumentOf(QTreeWidgetItem* item) const;

 protected:
  void CloseDocuments() override { CloseArticleDocuments(); }
  bool CreateTables(CDatabaseLayer& database) override;
  void RebuildTree() override { ReloadTree(); }
  bool LoadTree() override { return ReloadTree(); }
  void ClearTreeState() override;

 private:
  // Where a new node goes: its parent item (null for the top level) and parent id.
  struct TargetStage {
    QTreeWidgetItem* item;
    int id;
  };

  void RegisterCommandHandlers();

  void BuildTree();
  TargetStage FindTargetStage() const;
  struct NewNodeKind;
  // Adds a node to the database and its item under the target stage; null, with a message,
  // when the database does not add it.
  QTreeWidgetItem* AddNewNode(const NewNodeKind& kind);
  bool CommitLabel(QTreeWidgetItem* item, const QString& text);
  // Reloads after a change the database made to the tree; a database that can no longer be
  // read is closed with a message.
  void ReloadAfterChange();
  // Closes the documents of deleted articles without storing them.
  void CloseDeletedArticles(const std::vector<int>& articleIds);
  void OnItemDoubleClicked(QTreeWidgetItem* item);

  framework::DocumentTemplate* ArticleTemplate() const;
  framework::Document* FindOpenArticleDocument(int articleId) const;
  bool ActivateArticleDocument(int articleId) const;
  // A new document of the article template with the title; null when none opens.
  framework::Document* NewArticleDocument(const std::string& title);
  // A new document that loads the article.
  framework::Document* OpenArticleDocument(const std::string& title, int articleId);
  void RecordDocument(QTreeWidgetItem* item, framework::Document* document);
  // Erases the map entries of an item that is about to be deleted, and of the items below it.
  void ForgetItems(QTreeWidgetItem* item);

  // Documents are not owned; a QPointer never leaves a dangling entry behind.
  std::map<QTreeWidgetItem*, QPointer<framework::Document>> m_documentByItem;
  std::vector<ArticleNodeRecord> m_records;
  std::map<int, QTreeWidgetItem*> m_itemById;

  std::function<framework::DocumentTemplate*()> m_articleTemplate;
};
