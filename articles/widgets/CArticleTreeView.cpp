#include "articles/widgets/CArticleTreeView.h"

#include "articles/ArticleTreeModel.h"
#include "articles/widgets/ArticlePaneIcons.h"
#include "articles/widgets/ArticleTreeImages.xpm"
#include "articles/widgets/IArticleDocument.h"
#include "database/CDatabaseLayer.h"
#include "framework/Application.h"
#include "framework/ChildFrame.h"
#include "framework/Document.h"
#include "framework/DocumentTemplate.h"
#include "framework/MdiFrame.h"
#include "framework/MessageService.h"
#include "framework/Strings.h"
#include "framework/View.h"
#include "panes/COfficeTreeCtrl.h"
#include "panes/CSearchResultView.h"
#include "panes/OpenDatabase.h"
#include "panes/PaneQuestions.h"
#include "resources/ResourceIds.h"

#include <algorithm>

namespace {

constexpr const char* kDatabaseKey = "lastopend/articledatabase";
constexpr const char* kNewStageName = "NewStage";
constexpr const char* kNewArticleName = "NewArticle";

using framework::MessageIcon;
using framework::MessageService;
using panes::confirmDeletion;
using panes::withTitle;

// Shown when the database did not add a new stage or article.
constexpr const char* kAddStageFailedText = "The new stage could not be added to the database.";
constexpr const char* kAddArticleFailedText = "The new article could not be added to the database.";

panes::DatabaseTreePane::Setup articlePaneSetup() {
  return {"Article",
          res::IDR_ARTICLE_TOOLBAR,
          res::IDR_ARTICLE_ACCELERATORS,
          res::IDC_ARTICLE_TREE,
          res::IDS_ARTICLE_DB_FILTER,
          QStringLiteral("adb"),
          kDatabaseKey,
          articles::articleCommandIcon,
          QImage(article_tree_images_xpm)};
}

// The article template registered with the application, when there is one.
framework::DocumentTemplate* registeredArticleTemplate() {
  framework::Application* application = framework::Application::instance();
  return application ? application->documentManager().findTemplate(res::IDR_ARTICLE_TYPE) : nullptr;
}

}  // namespace

CArticleTreeView::CArticleTreeView(panes::OpenDatabase& database, QWidget* parent)
    : panes::DatabaseTreePane(database, articlePaneSetup(), parent), m_articleTemplate(registeredArticleTemplate) {
  RegisterCommandHandlers();
  Tree()->SetLabelCommitHook([this](QTreeWidgetItem* item, const QString& text) { return CommitLabel(item, text); });
  connect(Tree(), &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnItemDoubleClicked(item); });
  UpdateCommandStates();
}

// ---- Set-up ----

void CArticleTreeView::RegisterCommandHandlers() {
  onCommand(res::ID_NEW_ARTICLE_DATABASE, [this] { OnNewArticleDatabase(); });
  onCommand(res::ID_OPEN_ARTICLE_DATABASE, [this] { OnOpenArticleDatabase(); });
  onCommand(res::ID_SAVE_ARTICLE_DATABASE, [this] { OnSaveArticleDatabase(); });
  onCommand(res::ID_ARTICLE_DATABASE_PROPERTY, [this] { OnDatabaseProperty(); });
  onCommand(res::ID_ARTICLE_NEW_STAGE, [this] { OnNewStage(); });
  onCommand(res::ID_ARTICLE_NEW_ARTICLE, [this] { OnNewArticle(); });
  onCommand(res::ID_ARTICLE_DELETE_STAGE, [this] { OnDeleteStage(); });
  onCommand(res::ID_ARTICLE_DELETE_ARTICLE, [this] { OnDeleteArticle(); });
  onCommand(res::ID_ARTICLE_RENAME, [this] { OnRename(); });
  onCommand(res::ID_ARTICLE_DELETE_SELECTED, [this] { OnDeleteSelected(); });
  onCommand(res::ID_ARTICLE_FIND, [this] { OnFindInDatabase(); });

  const auto whenOpen = [this](framework::CommandUpdate& update) { update.setEnabled(IsDatabaseOpen()); };
  for (int id : {res::ID_SAVE_ARTICLE_DATABASE, res::ID_ARTICLE_NEW_STAGE, res::ID_ARTICLE_NEW_ARTICLE,
                 res::ID_ARTICLE_DATABASE_PROPERTY, res::ID_ARTICLE_FIND})
    onUpdate(id, whenOpen);
  onUpdate(res::ID_ARTICLE_DELETE_STAGE,
           [this](framework::CommandUpdate& u) { u.setEnabled(SelectedHasImage(articles::kStageImage)); });
  onUpdate(res::ID_ARTICLE_DELETE_ARTICLE,
           [this](framework::CommandUpdate& u) { u.setEnabled(SelectedHasImage(articles::kArticleImage)); });
  onUpdate(res::ID_ARTICLE_RENAME, [this](framework::CommandUpdate& u) { u.setEnabled(SelectedItem() != nullptr); });
  onUpdate(res::ID_ARTICLE_DELETE_SELECTED,
           [this](framework::CommandUpdate& u) { u.setEnabled(IsDatabaseOpen() && SelectedItem() != nullptr); });
}

void CArticleTreeView::SetArticleTemplateProvider(std::function<framework::DocumentTemplate*()> provider) {
  m_articleTemplate = std::move(provider);
}

// ---- The tree ----

void CArticleTreeView::BuildTree() {
  const std::vector<articles::TreePlacement> plan = articles::planArticleTree(m_records);
  std::vector<QTreeWidgetItem*> items;
  items.reserve(plan.size());
  QList<QTreeWidgetItem*> topLevel;
  for (const articles::TreePlacement& placement : plan) {
    const ArticleNodeRecord& record = m_records[placement.record];
    QTreeWidgetItem* item = MakeItem(record.name, record.id, articles::imageForNodeType(record.type),
                                     articles::selectedImageForNodeType(record.type));
    if (placement.parent < 0)
      topLevel.append(item);
    else
      items[static_cast<std::size_t>(placement.parent)]->addChild(item);
    items.push_back(item);
    m_itemById.emplace(record.id, item);
  }
  Tree()->addTopLevelItems(topLevel);
}

bool CArticleTreeView::ReloadTree() {
  CDatabaseLayer* database = GetDatabase();
  if (!database) return false;
  ClearTreeState();
  // A load that stops part way leaves the rows before the fault: a tree built from them
  // would pass for the whole database.
  if (!database->LoadArticleTree(m_records)) {
    m_records.clear();
    UpdateCommandStates();
    return false;
  }
  Database().setOpen(true);
  BuildTree();
  if (QTreeWidgetItem* first = Tree()->topLevelItem(0)) first->setExpanded(true);
  UpdateCommandStates();
  return true;
}

void CArticleTreeView::ReloadAfterChange() {
  if (!ReloadTree()) RejectUnreadableDatabase(OpenDatabasePath());
}

// ---- Database commands ----

void CArticleTreeView::ClearTreeState() {
  m_records.clear();
  m_itemById.clear();
  m_documentByItem.clear();
  Tree()->clear();
}

bool CArticleTreeView::CreateTables(CDatabaseLayer& database) { return database.CreateArticleTables(); }

void CArticleTreeView::OnNewArticleDatabase() { NewDatabase(); }

void CArticleTreeView::OnOpenArticleDatabase() { OpenDatabaseFile(); }

void CArticleTreeView::OnSaveArticleDatabase() {
  // Article documents keep their modified flag cleared, so this stores nothing by itself.
  if (framework::DocumentTemplate* articles = ArticleTemplate()) {
    const std::vector<framework::Document*> documents = articles->documents();
    for (framework::Document* document : documents)
      if (!document->saveModified()) break;
  }
}

void CArticleTreeView::OnDatabaseProperty() { ShowDatabaseProperty(); }

// ---- Editing commands ----

CArticleTreeView::TargetStage CArticleTreeView::FindTargetStage() const {
  QTreeWidgetItem* selected = SelectedItem();
  if (!selected) return {nullptr, 0};
  if (ItemImage(selected) == articles::kStageImage) return {selected, ItemId(selected)};
  QTreeWidgetItem* parent = selected->parent();
  return {parent, parent ? ItemId(parent) : 0};
}

// What New Stage and New Article add.
struct CArticleTreeView::NewNodeKind {
  const char* name;
  int type;
  int (CDatabaseLayer::*add)(int parentId, const std::string& name);
  int image;
  int selectedImage;
  const char* failureText;
};

QTreeWidgetItem* CArticleTreeView::AddNewNode(const NewNodeKind& kind) {
  CDatabaseLayer* database = GetDatabase();
  if (!IsDatabaseOpen() || !database) return nullptr;
  const TargetStage target = FindTargetStage();
  const int nodeId = (database->*kind.add)(target.id, kind.name);
  // A node the database did not add gets no item: an item with id 0 would stand for the
  // whole top level in later commands.
  if (nodeId == 0) {
    MessageService::show(QString::fromUtf8(kind.failureText), QMessageBox::Ok, MessageIcon::Error);
    return nullptr;
  }
  QTreeWidgetItem* item = MakeItem(kind.name, nodeId, kind.image, kind.selectedImage);
  // Appended as a reload would read it: rows come in the order they were added.
  m_records.push_back({nodeId, target.id, kind.type, kind.name});
  m_itemById.insert_or_assign(nodeId, item);
  if (target.item) {
    target.item->addChild(item);
    target.item->setExpanded(true);
  } else {
    Tree()->addTopLevelItem(item);
  }
  // The label editor opens only on an item that is laid out and in view.
  Tree()->scrollToItem(item);
  return item;
}

void CArticleTreeView::OnNewStage() {
  static const NewNodeKind stage{kNewStageName,
                                 NODE_STAGE,
                                 &CDatabaseLayer::AddArticleStage,
                                 articles::kStageImage,
                                 articles::kSelectedStageImage,
                                 kAddStageFailedText};
  if (QTreeWidgetItem* item = AddNewNode(stage)) Tree()->EditLabel(item);
}

void CArticleTreeView::OnNewArticle() {
  static const NewNodeKind article{
      kNewArticleName,      NODE_LEAF, &CDatabaseLayer::AddArticle, articles::kArticleImage, articles::kArticleImage,
      kAddArticleFailedText};
  QTreeWidgetItem* item = AddNewNode(article);
  if (!item) return;
  Tree()->setCurrentItem(item);
  // The document's window opens first: opened after the label editor, it would take the
  // keyboard from it and end the edit before the user could type the name.
  if (framework::Document* document = NewArticleDocument(kNewArticleName)) {
    if (auto* articleDocument = dynamic_cast<IArticleDocument*>(document)) articleDocument->SetArticleId(ItemId(item));
    RecordDocument(item, document);
  }
  Tree()->setFocus(Qt::OtherFocusReason);
  Tree()->EditLabel(item);
}

void CArticleTreeView::OnDeleteArticle() {
  QTreeWidgetItem* item = SelectedItem();
  if (!GetDatabase() || !item || ItemImage(item) != articles::kArticleImage) return;
  if (!confirmDeletion(withTitle(res::IDS_CONFIRM_DELETE_ARTICLE, item->text(0)))) return;
  const int articleId = ItemId(item);
  CloseDeletedArticles({articleId});
  GetDatabase()->DeleteArticle(articleId);
  ForgetItems(item);
  m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                 [articleId](const ArticleNodeRecord& r) { return r.id == articleId; }),
                  m_records.end());
  delete item;
  UpdateCommandStates();
}

void CArticleTreeView::OnDeleteStage() {
  QTreeWidgetItem* item = SelectedItem();
  if (!GetDatabase() || !item || ItemImage(item) != articles::kStageImage) return;
  if (!confirmDeletion(withTitle(res::IDS_CONFIRM_DELETE_STAGE, item->text(0)))) return;
  GetDatabase()->DeleteArticleStage(ItemId(item));
  ReloadAfterChange();
}

void CArticleTreeView::OnRename() {
  if (QTreeWidgetItem* item = SelectedItem()) Tree()->EditLabel(item);
}

bool CArticleTreeView::CommitLabel(QTreeWidgetItem* item, const QString& text) {
  if (!item || text.isEmpty() || !GetDatabase()) return false;
  // A name the database did not store is not shown either.
  const int nodeId = ItemId(item);
  if (!GetDatabase()->RenameArticleNode(nodeId, text.toStdString())) return false;
  for (ArticleNodeRecord& record : m_records)
    if (record.id == nodeId) record.name = text.toStdString();
  if (ItemImage(item) != articles::kStageImage)
    if (framework::Document* document = DocumentOf(item)) document->setTitle(text);
  return true;
}

void CArticleTreeView::OnDeleteSelected() {
  QTreeWidgetItem* item = SelectedItem();
  CDatabaseLayer* database = GetDatabase();
  if (!IsDatabaseOpen() || !database || !item) return;
  if (!confirmDeletion(framework::loadString(res::IDS_CONFIRM_DELETE_SUBTREE))) return;
  const std::vector<int> ids = articles::collectSubtreeIds(m_records, ItemId(item));
  std::vector<int> articleIds;
  for (const ArticleNodeRecord& record : m_records)
    if (record.type == NODE_LEAF && std::find(ids.begin(), ids.end(), record.id) != ids.end())
      articleIds.push_back(record.id);
  CloseDeletedArticles(articleIds);
  database->BeginTransaction();
  for (int id : ids) database->DeleteArticleNode(id);
  database->CommitTransaction();
  ReloadAfterChange();
}

void CArticleTreeView::OnFindInDatabase() {
  if (!IsDatabaseOpen()) return;
  const std::optional<QString> query = PaneDialogs().askFindText(DialogParent());
  if (!query) return;
  CSearchResultView* results = SearchResults();
  if (!results) return;
  results->ClearResults();
  results->SetResultKind(CSearchResultView::kArticleResults);
  const QString wanted = query->toLower();
  for (const ArticleNodeRecord& record : m_records) {
    if (record.type == NODE_LEAF && QString::fromStdString(record.name).toLower().contains(wanted))
      results->AddResult(record.id, record.name);
  }
}

// ---- Article documents ----

framework::DocumentTemplate* CArticleTreeView::ArticleTemplate() const {
  return m_articleTemplate ? m_articleTemplate() : nullptr;
}

framework::Document* CArticleTreeView::DocumentOf(QTreeWidgetItem* item) const {
  const auto found = m_documentByItem.find(item);
  return found == m_documentByItem.end() ? nullptr : found->second.data();
}

void CArticleTreeView::RecordDocument(QTreeWidgetItem* item, framework::Document* document) {
  // An item's address may be reused by a later item: a stale entry must be replaced.
  if (item) m_documentByItem.insert_or_assign(item, document);
}

void CArticleTreeView::ForgetItems(QTreeWidgetItem* item) {
  // A later item may be given a deleted item's address: no entry may outlive its item.
  m_documentByItem.erase(item);
  const auto placed = m_itemById.find(ItemId(item));
  if (placed != m_itemById.end() && placed->second == item) m_itemById.erase(placed);
  for (int i = 0; i < item->childCount(); ++i) ForgetItems(item->child(i));
}

void CArticleTreeView::ForgetArticleDocument(framework::Document* document) {
  for (auto entry = m_documentByItem.begin(); entry != m_documentByItem.end(); ++entry) {
    if (entry->second == document) {
      m_documentByItem.erase(entry);
      return;
    }
  }
}

void CArticleTreeView::CloseDeletedArticles(const std::vector<int>& articleIds) {
  // The user confirmed the deletion: what the windows hold goes with the article.
  for (int articleId : articleIds) {
    while (framework::Document* document = FindOpenArticleDocument(articleId)) {
      if (auto* article = dynamic_cast<IArticleDocument*>(document)) article->DiscardContent();
      document->closeDocument();
    }
  }
}

void CArticleTreeView::CloseArticleDocuments() {
  framework::DocumentTemplate* articles = ArticleTemplate();
  if (!articles) return;
  std::vector<QPointer<framework::Document>> documents(articles->documents().begin(), articles->documents().end());
  for (const QPointer<framework::Document>& document : documents)
    if (document) document->closeDocument();
}

framework::Document* CArticleTreeView::FindOpenArticleDocument(int articleId) const {
  framework::DocumentTemplate* articles = ArticleTemplate();
  if (!articles) return nullptr;
  for (framework::Document* document : articles->documents()) {
    const auto* article = dynamic_cast<const IArticleDocument*>(document);
    if (article && !document->isClosing() && article->GetArticleId() == articleId) return document;
  }
  return nullptr;
}

bool CArticleTreeView::ActivateArticleDocument(int articleId) const {
  framework::Document* document = FindOpenArticleDocument(articleId);
  if (!document) return false;
  if (!document->views().empty()) {
    framework::ChildFrame* frame = document->views().front()->frame();
    framework::MdiFrame* mainFrame = framework::MdiFrame::mainFrame();
    if (frame && mainFrame) mainFrame->showChildFrame(frame);
  }
  return true;
}

framework::Document* CArticleTreeView::NewArticleDocument(const std::string& title) {
  framework::DocumentTemplate* articles = ArticleTemplate();
  framework::Document* document = articles ? articles->openDocumentFile(QString(), true) : nullptr;
  if (document) document->setTitle(QString::fromStdString(title));
  return document;
}

framework::Document* CArticleTreeView::OpenArticleDocument(const std::string& title, int articleId) {
  framework::Document* document = NewArticleDocument(title);
  if (!document) return nullptr;
  if (auto* article = dynamic_cast<IArticleDocument*>(document)) article->LoadArticle(title, articleId);
  return document;
}

void CArticleTreeView::OnItemDoubleClicked(QTreeWidgetItem* item) {
  // Stages expand and collapse by the tree's own handling.
  if (!item || ItemImage(item) != articles::kArticleImage) return;
  const int nodeId = ItemId(item);
  if (ActivateArticleDocument(nodeId)) return;
  if (framework::Document* document = OpenArticleDocument(item->text(0).toStdString(), nodeId))
    RecordDocument(item, document);
}

void CArticleTreeView::OpenArticle(int nodeId) {
  const auto record =
      std::find_if(m_records.begin(), m_records.end(), [nodeId](const ArticleNodeRecord& r) { return r.id == nodeId; });
  if (record == m_records.end()) return;
  if (ActivateArticleDocument(nodeId)) return;
  framework::Document* document = OpenArticleDocument(record->name, nodeId);
  if (!document) return;
  // A record without a tree item (its parent chain misses the top level) records nothing.
  const auto item = m_itemById.find(nodeId);
  if (item != m_itemById.end()) RecordDocument(item->second, document);
}
