#pragma once
// The window of the "Articles" pane: a tool bar over the tree of stages and articles of one
// article database. The pane owns that database; the article documents load and save their
// content through it, and the search-result pane opens articles through OpenArticle.
//
// The tree is a snapshot: m_records and m_itemById reflect the database as of the last
// reload. Commands that change the tree in place (new stage or article, rename, delete
// article) update the tree and the database but not the snapshot; the next reload brings
// them in line. Only a deleted item leaves m_itemById at once, since no entry may point at
// an item that is gone: OpenArticle then opens the deleted article without recording it.

#include "database/CDatabaseLayer.h"
#include "framework/CommandTarget.h"

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class COfficeTreeCtrl;
class CSearchResultView;
class QAction;
class QToolBar;
class QTreeWidgetItem;

namespace framework {
class Document;
class DocumentTemplate;
}  // namespace framework

class CArticleTreeView : public QWidget, public framework::CommandTarget {
  Q_OBJECT
 public:
  // The item roles beside the text: the node id and the tree image (0 stage, 2 article).
  static constexpr int kNodeIdRole = Qt::UserRole;
  static constexpr int kImageRole = Qt::UserRole + 1;

  // Questions the pane asks through modal dialogs. Each answers nothing when cancelled.
  // Tests replace them, since a modal dialog blocks.
  struct Dialogs {
    std::function<std::optional<std::string>(QWidget* parent)> chooseNewDatabase;
    std::function<std::optional<std::string>(QWidget* parent)> chooseDatabaseToOpen;
    std::function<std::optional<QString>(QWidget* parent)> askFindText;
  };

  explicit CArticleTreeView(QWidget* parent = nullptr);
  ~CArticleTreeView() override;

  // Where the article documents live and where Find shows its results; either may answer
  // null (then nothing is opened or listed). By default: the application's article
  // template and the main frame's search-result pane.
  void SetArticleTemplateProvider(std::function<framework::DocumentTemplate*()> provider);
  void SetSearchResultProvider(std::function<CSearchResultView*()> provider);
  void SetDialogs(Dialogs dialogs);

  CDatabaseLayer* GetDatabase() const { return m_pDatabase.get(); }
  bool IsDatabaseOpen() const { return m_bDatabaseOpen; }
  // The path of the database open now; empty when none is.
  const std::string& OpenDatabasePath() const { return m_openDatabasePath; }

  // Reads the whole tree from the database again and rebuilds the items.
  void ReloadTree();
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

  // Sets the enabled state of the pane's actions from the update handlers.
  void UpdateCommandStates();

  COfficeTreeCtrl* Tree() const { return m_wndTree; }
  QToolBar* ToolBar() const { return m_wndToolBar; }
  QAction* Action(int commandId) const;
  const std::vector<ArticleNodeRecord>& Records() const { return m_records; }
  // The document recorded for a tree item, or null.
  framework::Document* DocumentOf(QTreeWidgetItem* item) const;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Where a new node goes: its parent item (null for the top level) and parent id.
  struct TargetStage {
    QTreeWidgetItem* item;
    int id;
  };

  void CreateActions();
  void CreateToolBar();
  void RegisterCommandHandlers();
  void LoadImages();

  void BuildTree();
  QTreeWidgetItem* MakeItem(const std::string& name, int nodeId, int image, int selectedImage) const;
  QIcon IconFor(int image, int selectedImage) const;
  static int ItemImage(const QTreeWidgetItem* item);
  static int ItemId(const QTreeWidgetItem* item);
  QTreeWidgetItem* SelectedItem() const;
  bool SelectedHasImage(int image) const;
  TargetStage FindTargetStage() const;
  struct NewNodeKind;
  // Adds a node to the database and its item under the target stage; null, with a message,
  // when the database does not add it.
  QTreeWidgetItem* AddNewNode(const NewNodeKind& kind);
  bool CommitLabel(QTreeWidgetItem* item, const QString& text);
  void OnItemDoubleClicked(QTreeWidgetItem* item);

  QWidget* DialogParent();
  void CloseDatabase();
  void ClearTreeState();
  void ForgetDatabase();
  void RememberOpenDatabase(const std::string& path);
  bool CreateDatabaseObject();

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

  bool m_bDatabaseOpen = false;
  std::unique_ptr<CDatabaseLayer> m_pDatabase;
  std::string m_openDatabasePath;
  // Documents are not owned; a QPointer never leaves a dangling entry behind.
  std::map<QTreeWidgetItem*, QPointer<framework::Document>> m_documentByItem;
  std::vector<ArticleNodeRecord> m_records;
  std::map<int, QTreeWidgetItem*> m_itemById;

  COfficeTreeCtrl* m_wndTree;
  QToolBar* m_wndToolBar;
  std::vector<QPixmap> m_imageList;
  mutable std::map<std::pair<int, int>, QIcon> m_iconCache;
  std::map<int, QAction*> m_actions;

  Dialogs m_dialogs;
  std::function<framework::DocumentTemplate*()> m_articleTemplate;
  std::function<CSearchResultView*()> m_searchResults;
};
