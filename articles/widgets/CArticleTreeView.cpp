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
#include <exception>
#include <functional>

namespace {

constexpr const char* kDatabaseKey = "lastopend/articledatabase";
constexpr const char* kNewArticleName = "NewArticle";

using framework::MessageIcon;
using framework::MessageService;
using panes::confirmDeletion;
using panes::withTitle;

// Shown when the database did not add a new article.
constexpr const char* kAddArticleFailedText = "The new article could not be added to the database.";
// Shown when an article another program deleted is renamed; %1 is its name.
constexpr const char* kArticleGoneText =
    "The article \"%1\" is no longer in the database: another program deleted it. The tree now shows what the "
    "database holds.";

panes::DatabaseTreePane::Setup articlePaneSetup() {
  return {"Article",
          res::IDR_ARTICLE_TOOLBAR,
          res::IDR_ARTICLE_ACCELERATORS,
          res::IDC_ARTICLE_TREE,
          res::IDS_ARTICLE_DB_FILTER,
          QStringLiteral("adb"),
          kDatabaseKey,
          articles::articleCommandIcon,
          QImage(article_tree_images_xpm),
          res::ID_ARTICLE_RENAME};
}

// The tree control of the pane, showing the model.
panes::OfficeTreeView* treeOver(articles::ArticleNodeModel* model) {
  auto* tree = new panes::OfficeTreeView;
  tree->setModel(model);
  return tree;
}

// The article template registered with the application, when there is one.
framework::DocumentTemplate* registeredArticleTemplate() {
  framework::Application* application = framework::Application::instance();
  return application ? application->documentManager().findTemplate(res::IDR_ARTICLE_TYPE) : nullptr;
}

}  // namespace

CArticleTreeView::CArticleTreeView(panes::OpenDatabase& database, QWidget* parent)
    : CArticleTreeView(database, new articles::ArticleNodeModel([this](int image, int selected) {
                         return IconFor(image, selected);
                       }),
                       parent) {}

CArticleTreeView::CArticleTreeView(panes::OpenDatabase& database, articles::ArticleNodeModel* model, QWidget* parent)
    : panes::DatabaseTreePane(database, articlePaneSetup(), treeOver(model), parent),
      m_model(model),
      m_tree(static_cast<panes::OfficeTreeView*>(TreeView())),
      m_articleTemplate(registeredArticleTemplate) {
  m_model->setParent(this);
  RegisterCommandHandlers();
  m_tree->SetLabelCommitHook([this](const QModelIndex& node, const QString& text) { return CommitLabel(node, text); });
  connect(m_tree, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& node) { OnNodeDoubleClicked(node); });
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
           [this](framework::CommandUpdate& u) { u.setEnabled(SelectedIsOfImage(articles::kStageImage)); });
  onUpdate(res::ID_ARTICLE_DELETE_ARTICLE,
           [this](framework::CommandUpdate& u) { u.setEnabled(SelectedIsOfImage(articles::kArticleImage)); });
  onUpdate(res::ID_ARTICLE_RENAME, [this](framework::CommandUpdate& u) { u.setEnabled(SelectedNode().isValid()); });
  onUpdate(res::ID_ARTICLE_DELETE_SELECTED,
           [this](framework::CommandUpdate& u) { u.setEnabled(IsDatabaseOpen() && SelectedNode().isValid()); });
}

void CArticleTreeView::SetArticleTemplateProvider(std::function<framework::DocumentTemplate*()> provider) {
  m_articleTemplate = std::move(provider);
}

// ---- The tree ----

QModelIndex CArticleTreeView::SelectedNode() const { return m_tree->currentIndex(); }

bool CArticleTreeView::SelectedIsOfImage(int image) const {
  const QModelIndex node = SelectedNode();
  return node.isValid() && articles::ArticleNodeModel::imageOf(node) == image;
}

bool CArticleTreeView::ReloadTree() {
  CDatabaseLayer* database = GetDatabase();
  if (!database) return false;
  ClearTreeState();
  // A load that stops part way leaves the rows before the fault: a tree built from them
  // would pass for the whole database.
  std::vector<ArticleNodeRecord> records;
  if (!database->LoadArticleTree(records)) {
    UpdateCommandStates();
    return false;
  }
  Database().setOpen(true);
  try {
    m_model->resetRecords(std::move(records));
  } catch (const std::exception&) {
    // Memory ran out while the tree was placed: the model shows nothing, and the database is
    // reported as one that could not be read rather than shown in part.
    UpdateCommandStates();
    return false;
  }
  m_tree->expand(m_model->index(0, 0));
  UpdateCommandStates();
  return true;
}

void CArticleTreeView::ReloadAfterChange() {
  if (!ReloadTree()) RejectUnreadableDatabase(OpenDatabasePath());
}

// ---- Database commands ----

void CArticleTreeView::ClearTreeState() {
  m_documentByNode.clear();
  m_model->resetRecords({});
}

bool CArticleTreeView::CreateTables(CDatabaseLayer& database) { return database.CreateArticleTables(); }

void CArticleTreeView::OnNewArticleDatabase() { NewDatabase(); }

void CArticleTreeView::OnOpenArticleDatabase() { OpenDatabaseFile(); }

void CArticleTreeView::OnSaveArticleDatabase() {
  // Each open article stores its changes the way its own Save does. A window whose
  // changes the user drops may close meanwhile.
  if (framework::DocumentTemplate* articles = ArticleTemplate()) {
    const std::vector<QPointer<framework::Document>> documents(articles->documents().begin(),
                                                               articles->documents().end());
    for (const QPointer<framework::Document>& document : documents) {
      if (!document || document->isClosing()) continue;
      auto* article = dynamic_cast<IArticleDocument*>(document.data());
      if (!(article ? article->SaveKeepingWindow() : document->saveModified())) break;
    }
  }
}

void CArticleTreeView::OnDatabaseProperty() { ShowDatabaseProperty(); }

// ---- Editing commands ----

int CArticleTreeView::FindTargetStage() const {
  const QModelIndex selected = SelectedNode();
  if (!selected.isValid()) return 0;
  if (articles::ArticleNodeModel::imageOf(selected) == articles::kStageImage)
    return articles::ArticleNodeModel::idOf(selected);
  const QModelIndex parent = selected.parent();
  return parent.isValid() ? articles::ArticleNodeModel::idOf(parent) : 0;
}

// What New Stage and New Article add.
struct CArticleTreeView::NewNodeKind {
  const char* name;
  int type;
  int (CDatabaseLayer::*add)(int parentId, const std::string& name);
  const char* failureText;
};

QModelIndex CArticleTreeView::AddNewNode(const NewNodeKind& kind) {
  CDatabaseLayer* database = GetDatabase();
  if (!IsDatabaseOpen() || !database) return {};
  const int target = FindTargetStage();
  const int nodeId = (database->*kind.add)(target, kind.name);
  // A node the database did not add gets no item: an item with id 0 would stand for the
  // whole top level in later commands.
  if (nodeId == 0) {
    Flow().ReportRefusedAdd(target, m_model->indexOfId(target).data().toString(), kind.failureText);
    return {};
  }
  // Appended as a reload would read it: rows come in the order they were added.
  AppendToExpandedStage({nodeId, target, kind.type, kind.name});
  const QModelIndex node = m_model->indexOfId(nodeId);
  // The label editor opens only on a node that is laid out and in view.
  m_tree->scrollTo(node);
  return node;
}

void CArticleTreeView::AppendToExpandedStage(ArticleNodeRecord record) {
  // A row added to an expanded stage makes the view lay out again every row it shows;
  // added to a collapsed stage it costs the view nothing, and expanding the stage then lays
  // out that stage's rows alone. Stages expanded below it stay expanded.
  const QModelIndex stage = m_model->indexOfId(record.parent_id);
  if (stage.isValid()) m_tree->collapse(stage);
  m_model->appendRecord(std::move(record));
  if (stage.isValid()) m_tree->expand(stage);
}

void CArticleTreeView::OnNewStage() {
  static const NewNodeKind stage{kNewStageName, NODE_STAGE, &CDatabaseLayer::AddArticleStage, kAddStageFailedText};
  const QModelIndex node = AddNewNode(stage);
  if (node.isValid()) m_tree->EditLabelAt(node);
}

void CArticleTreeView::OnNewArticle() {
  static const NewNodeKind article{kNewArticleName, NODE_LEAF, &CDatabaseLayer::AddArticle, kAddArticleFailedText};
  const QModelIndex node = AddNewNode(article);
  if (!node.isValid()) return;
  const int nodeId = articles::ArticleNodeModel::idOf(node);
  m_tree->setCurrentIndex(node);
  // The document's window opens first: opened after the label editor, it would take the
  // keyboard from it and end the edit before the user could type the name.
  if (framework::Document* document = NewArticleDocument(kNewArticleName)) {
    if (auto* articleDocument = dynamic_cast<IArticleDocument*>(document)) articleDocument->SetArticleId(nodeId);
    RecordDocument(nodeId, document);
  }
  m_tree->setFocus(Qt::OtherFocusReason);
  // The window may have changed the rows in view: the node is looked up again.
  m_tree->EditLabelAt(m_model->indexOfId(nodeId));
}

// The deletions keep ids across their question and the deletion (a box and a progress
// window handle events, and what runs then may read the tree again), and look their nodes
// up again after.
void CArticleTreeView::OnDeleteArticle() {
  const QModelIndex node = SelectedNode();
  if (!GetDatabase() || !SelectedIsOfImage(articles::kArticleImage)) return;
  const int articleId = articles::ArticleNodeModel::idOf(node);
  if (!confirmDeletion(withTitle(res::IDS_CONFIRM_DELETE_ARTICLE, node.data().toString()))) return;
  if (!m_model->indexOfId(articleId).isValid()) return;
  // The windows close once the deletion is stored: a refused one loses no edits.
  if (!Flow().StoreDeletion([articleId](CDatabaseLayer& database) { return database.DeleteArticle(articleId); }))
    return;
  CloseDeletedArticles({articleId});
  // No entry may outlive its node: those of the nodes shown below it go too.
  ForgetDocumentsOf(m_model->shownSubtreeIds(articleId));
  m_model->removeRecords({articleId});
  ForgetDeletedResults(CSearchResultView::kArticleResults, {articleId});
  UpdateCommandStates();
}

panes::DatabaseCommandFlow::ShownNode CArticleTreeView::ShownNodeOf(const QModelIndex& node) const {
  const int nodeId = articles::ArticleNodeModel::idOf(node);
  const QModelIndex parent = node.parent();
  return {nodeId, node.data().toString(),
          parent.isValid() ? std::optional<QString>(parent.data().toString()) : std::nullopt,
          m_model->shownSubtreeIds(nodeId)};
}

void CArticleTreeView::OnDeleteStage() {
  const QModelIndex selected = SelectedNode();
  if (!GetDatabase() || !SelectedIsOfImage(articles::kStageImage)) return;
  const int stageId = articles::ArticleNodeModel::idOf(selected);
  if (!confirmDeletion(withTitle(res::IDS_CONFIRM_DELETE_STAGE, selected.data().toString()))) return;
  // Looked up after the question: the tree may have been read again while it was up.
  const QModelIndex node = m_model->indexOfId(stageId);
  if (!node.isValid()) return;
  const panes::DatabaseCommandFlow::Deletion deletion =
      Flow().StoreStageDeletion(ShownNodeOf(node), &CDatabaseLayer::DeleteArticleStage);
  if (deletion == panes::DatabaseCommandFlow::Deletion::NotDone) return;
  // The children move one level up in place, as the database moved them.
  if (deletion == panes::DatabaseCommandFlow::Deletion::Done) m_model->removeStageKeepingChildren(stageId);
  ForgetDeletedResults(CSearchResultView::kArticleResults, {stageId});
  UpdateCommandStates();
}

void CArticleTreeView::OnRename() {
  const QModelIndex node = SelectedNode();
  if (node.isValid()) m_tree->EditLabelAt(node);
}

bool CArticleTreeView::CommitLabel(const QModelIndex& node, const QString& text) {
  if (!node.isValid() || text.isEmpty() || !GetDatabase()) return false;
  // An unchanged name has nothing to store (a label editor left open ends this way when
  // another command starts).
  if (text == node.data().toString()) return false;
  // A name the database did not store is not shown either.
  const int nodeId = articles::ArticleNodeModel::idOf(node);
  if (!GetDatabase()->RenameArticleNode(nodeId, text.toStdString())) return false;
  const bool stage = articles::ArticleNodeModel::imageOf(node) == articles::kStageImage;
  if (NoteGoneAfterEdit(nodeId, node.data().toString(), stage ? kStageGoneText : kArticleGoneText)) return false;
  m_model->renameRecords(nodeId, text.toStdString());
  // Found among the open documents: a reload since the document opened forgot its entry.
  if (!stage)
    if (framework::Document* document = FindOpenArticleDocument(nodeId)) document->setTitle(text);
  return true;
}

void CArticleTreeView::OnDeleteSelected() {
  const QModelIndex selected = SelectedNode();
  if (!IsDatabaseOpen() || !GetDatabase() || !selected.isValid()) return;
  const int rootId = articles::ArticleNodeModel::idOf(selected);
  if (!confirmDeletion(framework::loadString(res::IDS_CONFIRM_DELETE_SUBTREE))) return;
  // Looked up after the question: the tree may have been read again while it was up.
  const QModelIndex node = m_model->indexOfId(rootId);
  if (!node.isValid()) return;
  // What the tree shows below the node, and nothing it does not show.
  const panes::DatabaseCommandFlow::ShownNode shown = ShownNodeOf(node);
  const std::vector<int>& ids = shown.subtreeIds;
  std::vector<int> articleIds;
  for (int id : ids)
    if (const ArticleNodeRecord* record = m_model->shownRecord(id); record && record->type == NODE_LEAF)
      articleIds.push_back(id);
  const panes::DatabaseCommandFlow::Deletion deletion = Flow().StoreSubtreeDeletion(
      shown, [&ids](CDatabaseLayer& db, const auto& progress) { return db.DeleteArticleNodes(ids, progress); });
  if (deletion == panes::DatabaseCommandFlow::Deletion::NotDone) return;
  CloseDeletedArticles(articleIds);
  ForgetDocumentsOf(ids);
  if (deletion == panes::DatabaseCommandFlow::Deletion::Done) m_model->removeRecords(ids);
  ForgetDeletedResults(CSearchResultView::kArticleResults, ids);
  UpdateCommandStates();
}

void CArticleTreeView::OnFindInDatabase() {
  if (!IsDatabaseOpen()) return;
  const std::optional<QString> query = PaneDialogs().askFindText(DialogParent());
  if (!query) return;
  CSearchResultView* results = SearchResults();
  if (!results) return;
  results->ClearResults();
  results->SetResultKind(CSearchResultView::kArticleResults);
  std::vector<std::pair<int, std::string>> hits = m_model->findArticles(*query);
  // One insertion for all rows: the result pane lays itself out once.
  results->AddResults(std::move(hits));
}

// ---- Article documents ----

framework::DocumentTemplate* CArticleTreeView::ArticleTemplate() const {
  return m_articleTemplate ? m_articleTemplate() : nullptr;
}

framework::Document* CArticleTreeView::DocumentOf(const QModelIndex& node) const {
  return node.isValid() ? DocumentOf(articles::ArticleNodeModel::idOf(node)) : nullptr;
}

framework::Document* CArticleTreeView::DocumentOf(int nodeId) const {
  const auto found = m_documentByNode.find(nodeId);
  return found == m_documentByNode.end() ? nullptr : found->second.data();
}

void CArticleTreeView::RecordDocument(int nodeId, framework::Document* document) {
  m_documentByNode.insert_or_assign(nodeId, document);
}

void CArticleTreeView::ForgetArticleDocument(framework::Document* document) {
  for (auto entry = m_documentByNode.begin(); entry != m_documentByNode.end(); ++entry) {
    if (entry->second == document) {
      m_documentByNode.erase(entry);
      return;
    }
  }
}

void CArticleTreeView::CloseDeletedArticles(std::vector<int> articleIds) {
  framework::DocumentTemplate* articles = ArticleTemplate();
  if (!articles || articleIds.empty()) return;
  std::sort(articleIds.begin(), articleIds.end());
  std::vector<QPointer<framework::Document>> deleted;
  for (framework::Document* document : articles->documents()) {
    const auto* article = dynamic_cast<const IArticleDocument*>(document);
    if (article && std::binary_search(articleIds.begin(), articleIds.end(), article->GetArticleId()))
      deleted.emplace_back(document);
  }
  // The user confirmed the deletion: what the windows hold goes with the article.
  for (const QPointer<framework::Document>& document : deleted) {
    if (!document || document->isClosing()) continue;
    if (auto* article = dynamic_cast<IArticleDocument*>(document.data())) article->DiscardContent();
    document->closeDocument();
  }
}

void CArticleTreeView::ForgetDocumentsOf(std::vector<int> nodeIds) {
  std::sort(nodeIds.begin(), nodeIds.end());
  for (auto entry = m_documentByNode.begin(); entry != m_documentByNode.end();) {
    if (std::binary_search(nodeIds.begin(), nodeIds.end(), entry->first))
      entry = m_documentByNode.erase(entry);
    else
      ++entry;
  }
}

bool CArticleTreeView::CloseArticleDocuments() {
  framework::DocumentTemplate* articles = ArticleTemplate();
  if (!articles) return true;
  std::vector<QPointer<framework::Document>> documents(articles->documents().begin(), articles->documents().end());
  for (const QPointer<framework::Document>& document : documents)
    if (document && !document->isClosing() && !document->closeAfterSaveModified()) return false;
  return true;
}

void CArticleTreeView::ReloadTreeLater() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (IsDatabaseOpen()) RebuildTree();
      },
      Qt::QueuedConnection);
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
  auto* article = dynamic_cast<IArticleDocument*>(document);
  // An article another program deleted opens no empty window: it is said, and the tree is
  // read again.
  if (article && !article->LoadArticle(title, articleId) &&
      NoteGoneAfterEdit(articleId, QString::fromStdString(title), kArticleGoneText)) {
    article->DiscardContent();
    document->closeDocument();
    return nullptr;
  }
  return document;
}

void CArticleTreeView::OnNodeDoubleClicked(const QModelIndex& node) {
  // Stages expand and collapse by the tree's own handling.
  if (!node.isValid() || articles::ArticleNodeModel::imageOf(node) != articles::kArticleImage) return;
  const int nodeId = articles::ArticleNodeModel::idOf(node);
  if (ActivateArticleDocument(nodeId)) return;
  if (framework::Document* document = OpenArticleDocument(node.data().toString().toStdString(), nodeId))
    RecordDocument(nodeId, document);
}

void CArticleTreeView::OpenArticle(int nodeId) {
  const ArticleNodeRecord* record = m_model->shownRecord(nodeId);
  if (!record) record = m_model->storedRecord(nodeId);
  if (!record) return;
  const std::string name = record->name;
  if (ActivateArticleDocument(nodeId)) return;
  framework::Document* document = OpenArticleDocument(name, nodeId);
  if (!document) return;
  // A record without a node in the tree (its parent chain misses the top level) records nothing.
  if (m_model->indexOfId(nodeId).isValid()) RecordDocument(nodeId, document);
}
