#include "books/widgets/CBookTreeView.h"

#include "books/BookNames.h"
#include "books/widgets/BookFileOpener.h"
#include "books/widgets/BookImport.h"
#include "books/widgets/BookPaneIcons.h"
#include "database/BatchTransaction.h"
#include "database/CDatabaseLayer.h"
#include "database/SubtreeIds.h"
#include "database/widgets/DatabaseFileDialogs.h"
#include "framework/Application.h"
#include "framework/DocumentManager.h"
#include "framework/DocumentTemplate.h"
#include "framework/MessageService.h"
#include "framework/Strings.h"
#include "panes/COfficeTreeCtrl.h"
#include "panes/CSearchResultView.h"
#include "panes/FileContextMenu.h"
#include "panes/OpenDatabase.h"
#include "panes/PaneQuestions.h"
#include "platform/CaseFold.h"
#include "resources/ResourceIds.h"
#include "rfc/widgets/RfcTreeImages.h"

#include <QContextMenuEvent>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <system_error>
#include <unordered_map>

namespace {

constexpr const char* kDatabaseKey = "lastopend/bookdatabase";

using framework::MessageIcon;
using framework::MessageService;
using panes::confirmDeletion;
using panes::withTitle;

// Shown when the database did not add a new book.
constexpr const char* kAddBookFailedText = "The new book could not be added to the database.";

panes::DatabaseTreePane::Setup bookPaneSetup() {
  return {"Book",
          res::IDR_BOOK_TOOLBAR,
          res::IDR_BOOK_ACCELERATORS,
          res::IDC_BOOK_TREE,
          res::IDS_BOOK_DB_FILTER,
          QStringLiteral("bdb"),
          kDatabaseKey,
          books::bookCommandIcon,
          rfc::treeImageStrip(),
          res::ID_BOOK_RENAME};
}

// The RFC reader template registered with the application, when there is one.
framework::DocumentTemplate* registeredRfcTemplate() {
  framework::Application* application = framework::Application::instance();
  return application ? application->documentManager().findTemplate(res::IDR_RFC_READER_TYPE) : nullptr;
}

std::optional<ImportRequest> askImportRequest(QWidget* parent) {
  CImportBooksDlg dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Request();
}

}  // namespace

CBookTreeView::CBookTreeView(panes::OpenDatabase& database, const panes::OpenDatabase* articleDatabase, QWidget* parent)
    : panes::DatabaseTreePane(database, bookPaneSetup(), parent),
      m_importExtensions(CImportBooksDlg::kDefaultFilter),
      m_bookDialogs{
          [](QWidget* parent) { return database::askDatabaseFileToOpen(parent, res::IDS_ALL_FILES_FILTER, {}); },
          askImportRequest},
      m_rfcTemplate(registeredRfcTemplate),
      m_typeIconSource(books::bookTypeIcon),
      m_bookFileOpener(new books::BookFileOpener(this)) {
  RegisterCommandHandlers();
  SetOtherDatabase(articleDatabase);
  // The menu is about the item selected before the right click.
  Tree()->SetKeepCurrentOnRightPress(true);
  Tree()->SetLabelCommitHook([this](QTreeWidgetItem* item, const QString& text) { return CommitLabel(item, text); });
  connect(Tree(), &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnItemExpanded(item); });
  connect(Tree(), &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnItemDoubleClicked(item); });
  UpdateCommandStates();
}

// ---- Set-up ----

void CBookTreeView::RegisterCommandHandlers() {
  onCommand(res::ID_NEW_BOOK_DATABASE, [this] { OnNewBookDatabase(); });
  onCommand(res::ID_OPEN_BOOK_DATABASE, [this] { OnOpenBookDatabase(); });
  onCommand(res::ID_SAVE_BOOK_DATABASE, [this] { OnSaveBookDatabase(); });
  onCommand(res::ID_BOOK_DATABASE_PROPERTY, [this] { OnDatabaseProperty(); });
  onCommand(res::ID_BOOK_NEW_STAGE, [this] { OnNewStage(); });
  onCommand(res::ID_BOOK_NEW_BOOK, [this] { OnNewBook(); });
  onCommand(res::ID_BOOK_DELETE_STAGE, [this] { OnDeleteStage(); });
  onCommand(res::ID_BOOK_DELETE_BOOK, [this] { OnDeleteBook(); });
  onCommand(res::ID_BOOK_RENAME, [this] { OnRename(); });
  onCommand(res::ID_BOOK_DELETE_SELECTED, [this] { OnDeleteSelected(); });
  onCommand(res::ID_BOOK_FIND, [this] { OnFindInDatabase(); });
  onCommand(res::ID_BOOK_IMPORT, [this] { OnImport(); });

  const auto whenOpen = [this](framework::CommandUpdate& update) { update.setEnabled(IsDatabaseOpen()); };
  for (int id : {res::ID_SAVE_BOOK_DATABASE, res::ID_BOOK_NEW_STAGE, res::ID_BOOK_NEW_BOOK,
                 res::ID_BOOK_DATABASE_PROPERTY, res::ID_BOOK_IMPORT, res::ID_BOOK_FIND})
    onUpdate(id, whenOpen);
  const auto onStage = [this](framework::CommandUpdate& u) { u.setEnabled(SelectedHasImage(kStageImage)); };
  onUpdate(res::ID_BOOK_DELETE_STAGE, onStage);
  onUpdate(res::ID_BOOK_RENAME, onStage);
  onUpdate(res::ID_BOOK_DELETE_BOOK, [this](framework::CommandUpdate& u) {
    u.setEnabled(SelectedItem() != nullptr && !SelectedHasImage(kStageImage));
  });
  onUpdate(res::ID_BOOK_DELETE_SELECTED,
           [this](framework::CommandUpdate& u) { u.setEnabled(IsDatabaseOpen() && SelectedItem() != nullptr); });
}

void CBookTreeView::SetBookDialogs(BookDialogs dialogs) { m_bookDialogs = std::move(dialogs); }

void CBookTreeView::SetRfcTemplateProvider(std::function<framework::DocumentTemplate*()> provider) {
  m_rfcTemplate = std::move(provider);
}

void CBookTreeView::SetTypeIconSource(std::function<QIcon(const QString& path)> source) {
  m_typeIconSource = std::move(source);
}

// ---- Records and items ----

int CBookTreeView::AddStageRecord(int parentId, const std::string& name) {
  CDatabaseLayer* database = GetDatabase();
  const int id = database ? database->AddBookStage(parentId, name) : 0;
  if (id != 0) m_records.push_back({id, parentId, NODE_STAGE, name});
  return id;
}

int CBookTreeView::AddBookRecord(int parentId, const std::string& path) {
  CDatabaseLayer* database = GetDatabase();
  const int id = database ? database->AddBook(parentId, path) : 0;
  if (id != 0) m_records.push_back({id, parentId, NODE_LEAF, path});
  return id;
}

const BookNodeRecord* CBookTreeView::FindRecord(int id) const {
  const auto found =
      std::find_if(m_records.begin(), m_records.end(), [id](const BookNodeRecord& r) { return r.id == id; });
  return found == m_records.end() ? nullptr : &*found;
}

int CBookTreeView::GetIconIndex(const std::string& path) {
  const QString extension = framework::DocumentManager::extensionOf(QString::fromStdString(path)).toLower();
  const auto cached = m_iconIndexByExtension.find(extension);
  if (cached != m_iconIndexByExtension.end()) return cached->second;
  const QIcon icon = m_typeIconSource ? m_typeIconSource(QString::fromStdString(path)) : QIcon();
  if (icon.isNull()) return kBookImage;
  m_typeIcons.push_back(icon);
  const int index = kFirstTypeIcon + static_cast<int>(m_typeIcons.size()) - 1;
  m_iconIndexByExtension.emplace(extension, index);
  return index;
}

void CBookTreeView::UpdateExpandButton(QTreeWidgetItem* stage) {
  if (!stage || ItemImage(stage) != kStageImage) return;
  CDatabaseLayer* database = GetDatabase();
  const bool hasChildren = database && !database->HasNoChildren(ItemId(stage));
  // Without children the button goes, but comes back as soon as a child item is added.
  stage->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                             : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

QTreeWidgetItem* CBookTreeView::InsertBookItem(int type, const std::string& pathName, QTreeWidgetItem* parent, int id) {
  const std::string name = books::fileNamePart(pathName);
  QTreeWidgetItem* item;
  if (type == NODE_STAGE) {
    item = MakeItem(name, id, kStageImage, kSelectedStageImage);
    UpdateExpandButton(item);
  } else {
    const int image = GetIconIndex(pathName);
    item = MakeItem(name, id, image, image);
    if (image >= kFirstTypeIcon) item->setIcon(0, m_typeIcons[static_cast<std::size_t>(image - kFirstTypeIcon)]);
    // The database keeps a book's path whatever its label says, so the label is not editable.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  }
  if (parent)
    parent->addChild(item);
  else
    Tree()->addTopLevelItem(item);
  return item;
}

bool CBookTreeView::IsFilled(const QTreeWidgetItem* stage) { return stage->data(0, kFilledRole).toBool(); }

void CBookTreeView::FillStage(QTreeWidgetItem* stage) {
  if (stage && ItemImage(stage) == kStageImage && !IsFilled(stage)) BuildTree(stage, ItemId(stage));
}

void CBookTreeView::BuildTree(QTreeWidgetItem* parent, int parentId) {
  // A level is filled once: later items of it are added one by one, as they are made.
  if (parent) parent->setData(0, kFilledRole, true);
  std::set<int> excluded{0};
  for (QTreeWidgetItem* above = parent; above; above = above->parent()) excluded.insert(ItemId(above));
  // Records are copied out first: inserting asks the database, never m_records, but keep
  // the loop independent of what an insert might do.
  std::vector<BookNodeRecord> level;
  for (const BookNodeRecord& record : m_records)
    if (record.parent_id == parentId && excluded.count(record.id) == 0) level.push_back(record);
  for (const BookNodeRecord& record : level) InsertBookItem(record.type, record.path_name, parent, record.id);
}

// A tree that can no longer be read whole (the file was damaged, or the connection was
// given up after a failed commit) is not shown in part as if it were the catalogue.
void CBookTreeView::ReloadTree() {
  if (!ReadTree()) RejectUnreadableDatabase(OpenDatabasePath());
}

bool CBookTreeView::LoadTree() {
  // A database opened now whose tree cannot be read whole is refused (with its name in a
  // message) rather than shown in part as if it were the whole catalogue.
  return ReadTree();
}

bool CBookTreeView::ReadTree() {
  CDatabaseLayer* database = GetDatabase();
  if (!database) return false;
  m_records.clear();
  const bool whole = database->LoadBookTree(m_records);
  Database().setOpen(true);
  Tree()->clear();
  BuildTree(nullptr, 0);
  if (QTreeWidgetItem* first = Tree()->topLevelItem(0)) first->setExpanded(true);
  UpdateCommandStates();
  return whole;
}

void CBookTreeView::OnItemExpanded(QTreeWidgetItem* item) { FillStage(item); }

void CBookTreeView::RemoveItem(QTreeWidgetItem* item) {
  QTreeWidgetItem* parent = item->parent();
  delete item;
  UpdateExpandButton(parent);
  UpdateCommandStates();
}

// ---- Database commands ----

void CBookTreeView::ClearTreeState() {
  m_records.clear();
  Tree()->clear();
}

bool CBookTreeView::CreateTables(CDatabaseLayer& database) { return database.CreateBookTables(); }

// ---- Editing commands ----

CBookTreeView::TargetStage CBookTreeView::FindTargetStage() const {
  QTreeWidgetItem* selected = SelectedItem();
  if (!selected) return {nullptr, 0};
  if (ItemImage(selected) == kStageImage) return {selected, ItemId(selected)};
  QTreeWidgetItem* parent = selected->parent();
  return {parent, parent ? ItemId(parent) : 0};
}

void CBookTreeView::OnNewStage() {
  if (!IsDatabaseOpen()) return;
  const TargetStage target = FindTargetStage();
  // The stage shows what it stores before the new node joins it.
  FillStage(target.item);
  const int id = AddStageRecord(target.id, kNewStageName);
  if (id == 0) {
    Flow().ReportRefusedAdd(target.id, target.item ? target.item->text(0) : QString(), kAddStageFailedText);
    return;
  }
  QTreeWidgetItem* item = InsertBookItem(NODE_STAGE, kNewStageName, target.item, id);
  // Selecting scrolls to the item, which would expand its parent: the parent stays as it was.
  const bool autoScroll = Tree()->hasAutoScroll();
  Tree()->setAutoScroll(false);
  Tree()->setCurrentItem(item);
  Tree()->setAutoScroll(autoScroll);
}

void CBookTreeView::OnNewBook() {
  if (!IsDatabaseOpen()) return;
  const std::optional<std::string> path = m_bookDialogs.chooseBook(DialogParent());
  if (!path) return;
  const TargetStage target = FindTargetStage();
  FillStage(target.item);
  const int id = AddBookRecord(target.id, *path);
  if (id == 0) {
    Flow().ReportRefusedAdd(target.id, target.item ? target.item->text(0) : QString(), kAddBookFailedText);
    return;
  }
  Tree()->setCurrentItem(InsertBookItem(NODE_LEAF, *path, target.item, id));
  if (target.item) target.item->setExpanded(true);
}

// The deletions keep ids across their question and the deletion (a box and a progress
// window handle events, and what runs then may read the tree again), and look their items
// up again after.
void CBookTreeView::OnDeleteBook() {
  const QTreeWidgetItem* selected = SelectedItem();
  if (!GetDatabase() || !selected || ItemImage(selected) == kStageImage) return;
  const int id = ItemId(selected);
  if (!confirmDeletion(withTitle(res::IDS_CONFIRM_DELETE_BOOK, selected->text(0)))) return;
  if (!ItemOfId(id)) return;
  // The file stays on disk.
  if (!Flow().StoreDeletion([id](CDatabaseLayer& database) { return database.DeleteBook(id); })) return;
  ForgetRecords({id});
  ForgetDeletedResults(CSearchResultView::kBookResults, {id});
  if (QTreeWidgetItem* item = ItemOfId(id)) RemoveItem(item);
}

panes::DatabaseCommandFlow::ShownNode CBookTreeView::ShownNodeOf(const QTreeWidgetItem* item) const {
  const QTreeWidgetItem* parent = item->parent();
  return {ItemId(item), item->text(0), parent ? std::optional<QString>(parent->text(0)) : std::nullopt,
          database::collectSubtreeIds(m_records, ItemId(item))};
}

void CBookTreeView::OnDeleteStage() {
  const QTreeWidgetItem* selected = SelectedItem();
  if (!GetDatabase() || !selected || ItemImage(selected) != kStageImage) return;
  const int id = ItemId(selected);
  if (!confirmDeletion(withTitle(res::IDS_CONFIRM_DELETE_STAGE, selected->text(0)))) return;
  // Looked up after the question: the tree may have been read again while it was up.
  const QTreeWidgetItem* item = ItemOfId(id);
  if (!item) return;
  const panes::DatabaseCommandFlow::Deletion deletion =
      Flow().StoreStageDeletion(ShownNodeOf(item), &CDatabaseLayer::DeleteBookStage);
  if (deletion == panes::DatabaseCommandFlow::Deletion::NotDone) return;
  ForgetDeletedResults(CSearchResultView::kBookResults, {id});
  if (deletion != panes::DatabaseCommandFlow::Deletion::Done) return;
  if (QTreeWidgetItem* stage = ItemOfId(id)) MoveChildrenUp(stage);
}

// The children of a deleted stage show one level higher, where a reload would show them:
// among the parent's children in record order. Items already made move with what is below
// them; a stage never filled is filled first, so that none of its children is lost.
void CBookTreeView::MoveChildrenUp(QTreeWidgetItem* stage) {
  const int stageId = ItemId(stage);
  const BookNodeRecord* stored = FindRecord(stageId);
  const int parentId = !stored || stored->parent_id == stageId ? 0 : stored->parent_id;
  FillStage(stage);
  for (BookNodeRecord& record : m_records)
    if (record.parent_id == stageId && record.id != stageId) record.parent_id = parentId;
  ForgetRecords({stageId});
  QTreeWidgetItem* parent = stage->parent();
  const QList<QTreeWidgetItem*> children = stage->takeChildren();
  RemoveItem(stage);
  // Where each record stands, to place each moved item among its new siblings.
  std::unordered_map<int, std::size_t> position;
  for (std::size_t i = 0; i < m_records.size(); ++i) position.emplace(m_records[i].id, i);
  const auto positionOf = [&position](const QTreeWidgetItem* item) {
    const auto found = position.find(ItemId(item));
    return found == position.end() ? std::size_t(-1) : found->second;
  };
  for (QTreeWidgetItem* child : children) {
    const int count = parent ? parent->childCount() : Tree()->topLevelItemCount();
    int row = count;
    for (int i = 0; i < count; ++i) {
      const QTreeWidgetItem* sibling = parent ? parent->child(i) : Tree()->topLevelItem(i);
      if (positionOf(sibling) > positionOf(child)) {
        row = i;
        break;
      }
    }
    if (parent)
      parent->insertChild(row, child);
    else
      Tree()->insertTopLevelItem(row, child);
  }
  UpdateExpandButton(parent);
  UpdateCommandStates();
}

void CBookTreeView::OnRename() {
  QTreeWidgetItem* item = SelectedItem();
  if (item && ItemImage(item) == kStageImage) Tree()->EditLabel(item);
}

bool CBookTreeView::CommitLabel(QTreeWidgetItem* item, const QString& text) {
  if (!item || text.isEmpty() || ItemImage(item) != kStageImage || !GetDatabase()) return false;
  // A name the database did not store is not shown either.
  const int id = ItemId(item);
  return GetDatabase()->RenameBookStage(id, text.toStdString()) &&
         !NoteGoneAfterEdit(id, item->text(0), kStageGoneText);
}

void CBookTreeView::OnDeleteSelected() {
  const QTreeWidgetItem* selected = SelectedItem();
  if (!IsDatabaseOpen() || !GetDatabase() || !selected) return;
  const int id = ItemId(selected);
  if (!confirmDeletion(framework::loadString(res::IDS_CONFIRM_DELETE_SUBTREE))) return;
  // Looked up after the question: the tree may have been read again while it was up.
  const QTreeWidgetItem* item = ItemOfId(id);
  if (!item) return;
  // The whole stored subtree as the tree knows it, which it shows as the stages are expanded.
  const panes::DatabaseCommandFlow::ShownNode node = ShownNodeOf(item);
  const std::vector<int>& ids = node.subtreeIds;
  const panes::DatabaseCommandFlow::Deletion deletion = Flow().StoreSubtreeDeletion(
      node, [&ids](CDatabaseLayer& db, const auto& progress) { return db.DeleteBookNodes(ids, progress); });
  if (deletion == panes::DatabaseCommandFlow::Deletion::NotDone) return;
  ForgetDeletedResults(CSearchResultView::kBookResults, ids);
  if (deletion != panes::DatabaseCommandFlow::Deletion::Done) return;
  ForgetRecords(ids);
  // The progress window handled events: the item is looked up again.
  if (QTreeWidgetItem* shown = ItemOfId(id)) RemoveItem(shown);
}

void CBookTreeView::ForgetRecords(std::vector<int> ids) {
  std::sort(ids.begin(), ids.end());
  m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                 [&ids](const BookNodeRecord& record) {
                                   return std::binary_search(ids.begin(), ids.end(), record.id);
                                 }),
                  m_records.end());
}

void CBookTreeView::OnFindInDatabase() {
  if (!IsDatabaseOpen()) return;
  const std::optional<QString> query = PaneDialogs().askFindText(DialogParent());
  if (!query) return;
  CSearchResultView* results = SearchResults();
  if (!results) return;
  results->ClearResults();
  results->SetResultKind(CSearchResultView::kBookResults);
  const std::string wanted = platform::caseFolded(query->toStdString());
  for (const BookNodeRecord& record : m_records) {
    if (record.type != NODE_LEAF) continue;
    const std::string name = books::fileNamePart(record.path_name);
    if (platform::caseFolded(name).find(wanted) == std::string::npos) continue;
    std::error_code ec;  // a looping or unreadable path counts as missing
    if (std::filesystem::exists(record.path_name, ec)) results->AddResult(record.id, name);
  }
}

void CBookTreeView::SetExtensionList(const std::string& filter) { m_importExtensions = books::ExtensionList(filter); }

void CBookTreeView::OnImport() {
  CDatabaseLayer* database = GetDatabase();
  if (!IsDatabaseOpen() || !database) return;
  const std::optional<ImportRequest> request = m_bookDialogs.askImport(DialogParent());
  if (!request) return;
  SetExtensionList(request->filter.toStdString());
  const TargetStage target = FindTargetStage();
  const books::ImportOutcome outcome = books::runImport(
      *database, request->folder.toStdString(), request->recursive, target.id, m_importExtensions,
      [this](int parentId, const std::string& name) { return AddStageRecord(parentId, name); },
      [this](int parentId, const std::string& path) { return AddBookRecord(parentId, path); }, DialogParent());
  ReloadTree();
  const QString message = books::importMessage(outcome);
  if (!message.isEmpty()) MessageService::show(message, QMessageBox::Ok, MessageIcon::Warning);
}

// ---- Opening books ----

void CBookTreeView::OpenBook(int nodeId) {
  const BookNodeRecord* record = FindRecord(nodeId);
  if (!record) return;
  const std::string path = record->path_name;
  if (books::isRfcFileName(path)) {
    framework::DocumentTemplate* reader = m_rfcTemplate ? m_rfcTemplate() : nullptr;
    if (reader && reader->openDocumentFile(QString::fromStdString(path), true)) return;
  }
  m_bookFileOpener->open(path);
}

void CBookTreeView::OnItemDoubleClicked(QTreeWidgetItem* item) {
  // Stages expand and collapse by the tree's own handling.
  if (item && ItemImage(item) != kStageImage) OpenBook(ItemId(item));
}

void CBookTreeView::contextMenuEvent(QContextMenuEvent* event) {
  QTreeWidgetItem* selected = SelectedItem();
  if (selected && (event->modifiers() & Qt::ControlModifier) && ItemImage(selected) != kStageImage) {
    if (const BookNodeRecord* record = FindRecord(ItemId(selected))) {
      panes::showFileContextMenu(QString::fromStdString(record->path_name), event->globalPos());
      event->accept();
      return;
    }
  }
  DatabaseTreePane::contextMenuEvent(event);
}
