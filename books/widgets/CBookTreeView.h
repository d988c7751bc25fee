#pragma once
// The window of the "Books" pane: a tool bar over the tree of stages and books of one book
// database. A book is a file on disk, stored by its full path; it shows under its file name
// with the icon of its file type. The book database is handed in (the application owns it);
// the pane opens and closes it. The search-result pane opens books through OpenBook.
//
// m_records holds the whole tree as of the last reload and follows the pane's own additions
// and deletions; the tree holds only the levels filled so far: a stage's children become
// items when it is first expanded, or before a new node is added to it, so that a stage
// shows every child it stores.

#include "books/ExtensionList.h"
#include "books/widgets/CImportBooksDlg.h"
#include "database/NodeRecords.h"
#include "panes/DatabaseTreePane.h"

#include <QIcon>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QTreeWidgetItem;

namespace books {
class BookFileOpener;
}
namespace framework {
class DocumentTemplate;
}

class CBookTreeView : public panes::DatabaseTreePane {
  Q_OBJECT
 public:
  // The images of the tree: a stage, a selected stage, and a book whose type has no icon;
  // type icons follow from kFirstTypeIcon on, as they are first needed.
  static constexpr int kStageImage = 0;
  static constexpr int kSelectedStageImage = 1;
  static constexpr int kBookImage = 2;
  static constexpr int kFirstTypeIcon = 10;
  // Set on a stage item whose children have been made items.
  static constexpr int kFilledRole = Qt::UserRole + 2;

  // The pane's own modal questions, replaced by tests as the shared ones are.
  struct BookDialogs {
    std::function<std::optional<std::string>(QWidget* parent)> chooseBook;
    std::function<std::optional<ImportRequest>(QWidget* parent)> askImport;
  };

  // `articleDatabase` (may be null): a New onto the file it has open is refused, since
  // creating a database unlinks the file that pane still writes to.
  CBookTreeView(panes::OpenDatabase& database, const panes::OpenDatabase* articleDatabase = nullptr,
                QWidget* parent = nullptr);

  void SetBookDialogs(BookDialogs dialogs);
  // Where RFC texts open; may answer null (then they go to the desktop). By default: the
  // application's RFC reader template.
  void SetRfcTemplateProvider(std::function<framework::DocumentTemplate*()> provider);
  // The icon of a book's file type; a null icon means none. By default books::bookTypeIcon.
  void SetTypeIconSource(std::function<QIcon(const QString& path)> source);

  // Reads the whole tree from the database again and rebuilds the top level (and the first
  // stage's children).
  void ReloadTree();
  // Inserts the items of one level: the records whose parent is `parentId`, in record
  // order, under `parent` (null: the top level). No record with id 0, or with the id of
  // `parent` or of one of its ancestors, gets an item.
  void BuildTree(QTreeWidgetItem* parent, int parentId);
  QTreeWidgetItem* InsertBookItem(int type, const std::string& pathName, QTreeWidgetItem* parent, int id);
  // The image of a book: its type's icon, cached by lower-cased extension; kBookImage when
  // the type has none (nothing is cached then).
  int GetIconIndex(const std::string& path);
  // Add a node to the database and, when it was added, to m_records; the new id or 0.
  int AddStageRecord(int parentId, const std::string& name);
  int AddBookRecord(int parentId, const std::string& path);
  // Opens the book: RFC texts in the RFC reader, anything else (and an RFC text the reader
  // did not open) with the desktop. An unknown id does nothing.
  void OpenBook(int nodeId);

  void SetExtensionList(const std::string& filter);
  bool IsImportExtension(const std::string& path) const { return m_importExtensions.matches(path); }

  // Commands.
  void OnNewBookDatabase() { NewDatabase(); }
  void OnOpenBookDatabase() { OpenDatabaseFile(); }
  void OnSaveBookDatabase() {}  // every change is stored as it is made
  void OnDatabaseProperty() { ShowDatabaseProperty(); }
  void OnNewStage();
  void OnNewBook();
  void OnDeleteBook();
  void OnDeleteStage();
  void OnRename();
  void OnDeleteSelected();
  void OnFindInDatabase();
  void OnImport();

  const std::vector<BookNodeRecord>& Records() const { return m_records; }
  const std::vector<std::string>& ImportExtensions() const { return m_importExtensions.tokens(); }
  std::size_t TypeIconCount() const { return m_typeIcons.size(); }

 protected:
  bool CloseDocuments() override { return true; }
  bool CreateTables(CDatabaseLayer& database) override;
  void RebuildTree() override { ReloadTree(); }
  bool LoadTree() override;
  void ClearTreeState() override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // ReloadTree's work; false when the database gave only part of the tree (or none).
  bool ReadTree();
  struct TargetStage {
    QTreeWidgetItem* item;
    int id;
  };

  void RegisterCommandHandlers();
  static bool IsFilled(const QTreeWidgetItem* stage);
  // Makes items of a stage's children unless it has been filled; nothing for a book or null.
  void FillStage(QTreeWidgetItem* stage);
  // Drops the records of deleted nodes.
  void ForgetRecords(std::vector<int> ids);
  // After the database deleted a stage: its children move up a level, in place.
  void MoveChildrenUp(QTreeWidgetItem* stage);
  TargetStage FindTargetStage() const;
  // The node of an item as a deletion starts from it.
  panes::DatabaseCommandFlow::ShownNode ShownNodeOf(const QTreeWidgetItem* item) const;
  const BookNodeRecord* FindRecord(int id) const;
  // Shows the expand button of a stage when the database holds children below it.
  void UpdateExpandButton(QTreeWidgetItem* stage);
  // Deletes an item and brings its parent's expand button up to date.
  void RemoveItem(QTreeWidgetItem* item);
  bool CommitLabel(QTreeWidgetItem* item, const QString& text);
  void OnItemExpanded(QTreeWidgetItem* item);
  void OnItemDoubleClicked(QTreeWidgetItem* item);

  std::vector<BookNodeRecord> m_records;
  books::ExtensionList m_importExtensions;
  std::map<QString, int> m_iconIndexByExtension;
  std::vector<QIcon> m_typeIcons;
  BookDialogs m_bookDialogs;
  std::function<framework::DocumentTemplate*()> m_rfcTemplate;
  std::function<QIcon(const QString& path)> m_typeIconSource;
  books::BookFileOpener* m_bookFileOpener;  // owned by this pane as its Qt child
};
