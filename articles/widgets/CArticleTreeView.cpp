#include "articles/widgets/CArticleTreeView.h"

#include "articles/ArticleTreeModel.h"
#include "articles/widgets/ArticleTreeCommands.h"
#include "articles/widgets/ArticleTreeImages.xpm"
#include "articles/widgets/IArticleDocument.h"
#include "database/DatabaseFactory.h"
#include "framework/Application.h"
#include "framework/ChildFrame.h"
#include "framework/CommandActions.h"
#include "framework/Document.h"
#include "framework/DocumentTemplate.h"
#include "framework/MdiFrame.h"
#include "framework/MessageService.h"
#include "framework/PopupMenus.h"
#include "framework/Strings.h"
#include "framework/View.h"
#include "panes/CFindInDatabaseDlg.h"
#include "panes/COfficeTreeCtrl.h"
#include "panes/CSearchResultView.h"
#include "panes/DatabaseFileDialogs.h"
#include "panes/MaskedImageList.h"
#include "panes/PaneAccelerators.h"
#include "resources/ResourceIds.h"
#include "xmlstore/CConfigWriter.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kDatabaseKey = "lastopend/articledatabase";
constexpr const char* kNewStageName = "NewStage";
constexpr const char* kNewArticleName = "NewArticle";

using framework::MessageIcon;
using framework::MessageService;

// Question boxes of the delete commands: Yes/No with No as the default.
bool confirmDeletion(const QString& text) {
  return MessageService::show(text, QMessageBox::Yes | QMessageBox::No, MessageIcon::Question, QMessageBox::No) ==
         QMessageBox::Yes;
}

// The string-table text with "%s" replaced by the title. Plain substitution: a title is
// never read as a format.
QString withTitle(int stringId, const QString& title) {
  return framework::loadString(stringId).replace(QStringLiteral("%s"), title);
}

CArticleTreeView::Dialogs defaultDialogs() {
  return {[](QWidget* parent) { return panes::askDatabaseFileToCreate(parent, res::IDS_ARTICLE_DB_FILTER, "adb"); },
          [](QWidget* parent) { return panes::askDatabaseFileToOpen(parent, res::IDS_ARTICLE_DB_FILTER, "adb"); },
          [](QWidget* parent) -> std::optional<QString> {
            CFindInDatabaseDlg dialog(parent);
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            return dialog.m_strTitle;
          }};
}

// The article template registered with the application, when there is one.
framework::DocumentTemplate* registeredArticleTemplate() {
  framework::Application* application = framework::Application::instance();
  return application ? application->documentManager().findTemplate(res::IDR_ARTICLE_TYPE) : nullptr;
}

// The main window's search-result pane, when its window exists.
CSearchResultView* mainFrameSearchResults() {
  framework::MdiFrame* mainFrame = framework::MdiFrame::mainFrame();
  return mainFrame ? mainFrame->findChild<CSearchResultView*>() : nullptr;
}

}  // namespace

CArticleTreeView::CArticleTreeView(QWidget* parent)
    : QWidget(parent),
      m_wndTree(new COfficeTreeCtrl(this)),
      m_wndToolBar(new QToolBar(this)),
      m_dialogs(defaultDialogs()),
      m_articleTemplate(registeredArticleTemplate),
      m_searchResults(mainFrameSearchResults) {
  m_wndTree->setObjectName(QStringLiteral("tree%1").arg(articles::IDC_ARTICLE_TREE));
  LoadImages();
  CreateActions();
  CreateToolBar();
  RegisterCommandHandlers();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_wndToolBar);
  layout->addWidget(m_wndTree);
  setFocusProxy(m_wndTree);

  new panes::PaneAccelerators(m_wndTree, articles::articleAccelerators(),
                              {[this](int id) { return Action(id); }, [this] { UpdateCommandStates(); }});
  m_wndTree->SetLabelCommitHook([this](QTreeWidgetItem* item, const QString& text) { return CommitLabel(item, text); });
  connect(m_wndTree, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { OnItemDoubleClicked(item); });
  connect(m_wndTree, &QTreeWidget::currentItemChanged, this, [this] { UpdateCommandStates(); });
  UpdateCommandStates();
}

CArticleTreeView::~CArticleTreeView() { CloseDatabase(); }

// ---- Set-up ----

void CArticleTreeView::LoadImages() {
  // Without images the items simply show no icon.
  panes::CreateMaskedImageList(m_imageList, QImage(article_tree_images_xpm));
}

void CArticleTreeView::CreateActions() {
  for (const res::MenuItem& item : articles::articleMenuPopup().items) {
    if (item.kind != res::MenuItem::Kind::Command) continue;
    auto* action = new QAction(QString::fromStdString(item.text), this);
    framework::setCommandId(action, item.commandId);
    action->setToolTip(framework::plainMenuText(action->text()));
    action->setIcon(QIcon::fromTheme(articles::articleCommandIconName(item.commandId),
                                     style()->standardIcon(articles::articleCommandFallbackIcon(item.commandId))));
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    const int id = item.commandId;
    connect(action, &QAction::triggered, this, [this, id] {
      handleCommand(id);
      UpdateCommandStates();
    });
    addAction(action);
    m_actions[id] = action;
  }
  std::map<int, QList<QKeySequence>> keys;
  for (const res::Accelerator& accelerator : articles::articleAccelerators())
    keys[accelerator.commandId].append(QKeySequence(QString::fromStdString(accelerator.keys)));
  for (const auto& [id, sequences] : keys) m_actions.at(id)->setShortcuts(sequences);
}

void CArticleTreeView::CreateToolBar() {
  m_wndToolBar->setIconSize(QSize(16, 16));
  m_wndToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  for (int id : articles::articleToolbarButtons()) {
    if (id == 0)
      m_wndToolBar->addSeparator();
    else
      m_wndToolBar->addAction(Action(id));
  }
}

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

  const auto whenOpen = [this](framework::CommandUpdate& update) { update.setEnabled(m_bDatabaseOpen); };
  for (int id : {res::ID_SAVE_ARTICLE_DATABASE, res::ID_ARTICLE_NEW_STAGE, res::ID_ARTICLE_NEW_ARTICLE,
                 res::ID_ARTICLE_DATABASE_PROPERTY, res::ID_ARTICLE_FIND})
    onUpdate(id, whenOpen);
  onUpdate(res::ID_ARTICLE_DELETE_STAGE,
           [this](framework::CommandUpdate& u) { u.setEnabled(SelectedHasImage(articles::kStageImage)); });
  onUpdate(res::ID_ARTICLE_DELETE_ARTICLE,
           [this](framework::CommandUpdate& u) { u.setEnabled(SelectedHasImage(articles::kArticleImage)); });
  onUpdate(res::ID_ARTICLE_RENAME, [this](framework::CommandUpdate& u) { u.setEnabled(SelectedItem() != nullptr); });
  onUpdate(res::ID_ARTICLE_DELETE_SELECTED,
           [this](framework::CommandUpdate& u) { u.setEnabled(m_bDatabaseOpen && SelectedItem() != nullptr); });
}

void CArticleTreeView::SetArticleTemplateProvider(std::function<framework::DocumentTemplate*()> provider) {
  m_articleTemplate = std::move(provider);
}

void CArticleTreeView::SetSearchResultProvider(std::function<CSearchResultView*()> provider) {
  m_searchResults = std::move(provider);
}

void CArticleTreeView::SetDialogs(Dialogs dialogs) { m_dialogs = std::move(dialogs); }

QAction* CArticleTreeView::Action(int commandId) const {
  const auto found = m_actions.find(commandId);
  return found == m_actions.end() ? nullptr : found->second;
}

void CArticleTreeView::UpdateCommandStates() {
  for (const auto& [id, action] : m_actions) {
    framework::CommandUpdate update(id);
    handleUpdate(update);
    action->setEnabled(update.enabled());
  }
}

void CArticleTreeView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  framework::fillMenu(menu, articles::articleMenuPopup().items, [this](int id) { return Action(id); });
  UpdateCommandStates();
  // A real menu triggers the chosen action itself; a scripted one only names it.
  bool triggered = false;
  for (QAction* action : menu.actions())
    connect(action, &QAction::triggered, &menu, [&triggered] { triggered = true; });
  QAction* chosen = framework::PopupMenus::exec(menu, event->globalPos());
  if (chosen && !triggered) chosen->trigger();
  event->accept();
}

// ---- The tree ----

int CArticleTreeView::ItemImage(const QTreeWidgetItem* item) { return item->data(0, kImageRole).toInt(); }

int CArticleTreeView::ItemId(const QTreeWidgetItem* item) { return item->data(0, kNodeIdRole).toInt(); }

QTreeWidgetItem* CArticleTreeView::SelectedItem() const { return m_wndTree->currentItem(); }

bool CArticleTreeView::SelectedHasImage(int image) const {
  const QTreeWidgetItem* item = SelectedItem();
  return item != nullptr && ItemImage(item) == image;
}

QIcon CArticleTreeView::IconFor(int image, int selectedImage) const {
  const auto key = std::make_pair(image, selectedImage);
  const auto cached = m_iconCache.find(key);
  if (cached != m_iconCache.end()) return cached->second;
  QIcon icon;
  const auto count = static_cast<int>(m_imageList.size());
  if (image < count && selectedImage < count) {
    icon.addPixmap(m_imageList[image], QIcon::Normal);
    icon.addPixmap(m_imageList[selectedImage], QIcon::Selected);
  }
  m_iconCache.emplace(key, icon);
  return icon;
}

QTreeWidgetItem* CArticleTreeView::MakeItem(const std::string& name, int nodeId, int image, int selectedImage) const {
  auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(name)));
  item->setData(0, kNodeIdRole, nodeId);
  item->setData(0, kImageRole, image);
  item->setIcon(0, IconFor(image, selectedImage));
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  return item;
}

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
  m_wndTree->addTopLevelItems(topLevel);
}

void CArticleTreeView::ReloadTree() {
  if (!m_pDatabase) return;
  m_itemById.clear();
  m_documentByItem.clear();
  m_records.clear();
  m_pDatabase->LoadArticleTree(m_records);
  m_bDatabaseOpen = true;
  m_wndTree->clear();
  BuildTree();
  if (QTreeWidgetItem* first = m_wndTree->topLevelItem(0)) first->setExpanded(true);
  UpdateCommandStates();
}

// ---- Database commands ----

void CArticleTreeView::CloseDatabase() {
  if (m_pDatabase) {
    m_pDatabase->Close();
    m_pDatabase.reset();
  }
  m_openDatabasePath.clear();
}

void CArticleTreeView::ClearTreeState() {
  m_records.clear();
  m_itemById.clear();
  m_documentByItem.clear();
  m_wndTree->clear();
}

// After a failed New or Open nothing of the old database stays on screen, and the commands
// that need a database wait for the next successful New or Open.
void CArticleTreeView::ForgetDatabase() {
  ClearTreeState();
  m_bDatabaseOpen = false;
  UpdateCommandStates();
}

bool CArticleTreeView::CreateDatabaseObject() {
  m_pDatabase.reset(DatabaseFactory::Instance().CreateObject("sqlite3"));
  return m_pDatabase != nullptr;
}

void CArticleTreeView::RememberOpenDatabase(const std::string& path) {
  m_openDatabasePath = path;
  GetConfigWriter().SetString(kDatabaseKey, path);
}

QWidget* CArticleTreeView::DialogParent() {
  framework::MdiFrame* mainFrame = framework::MdiFrame::mainFrame();
  return mainFrame ? static_cast<QWidget*>(mainFrame) : window();
}

void CArticleTreeView::OnNewArticleDatabase() {
  const std::optional<std::string> path = m_dialogs.chooseNewDatabase(DialogParent());
  if (!path) return;
  CloseArticleDocuments();
  CloseDatabase();
  ClearTreeState();
  if (CreateDatabaseObject() && m_pDatabase->Create(*path, {}, {}, {}) && m_pDatabase->CreateArticleTables()) {
    m_bDatabaseOpen = true;
    RememberOpenDatabase(*path);
    UpdateCommandStates();
    return;
  }
  ForgetDatabase();
}

void CArticleTreeView::OnOpenArticleDatabase() {
  const std::optional<std::string> path = m_dialogs.chooseDatabaseToOpen(DialogParent());
  if (!path) return;
  if (m_bDatabaseOpen) {
    if (*path == m_openDatabasePath) {
      MessageService::showString(res::IDS_DATABASE_ALREADY_OPEN, QMessageBox::Ok, MessageIcon::Warning);
      return;
    }
    if (MessageService::showString(res::IDS_CLOSE_OPEN_DATABASE, QMessageBox::Yes | QMessageBox::No,
                                   MessageIcon::Question) != QMessageBox::Yes)
      return;
  }
  CloseArticleDocuments();
  CloseDatabase();
  std::error_code error;
  if (CreateDatabaseObject() && std::filesystem::exists(*path, error) && m_pDatabase->Open(*path, {}, {}, {})) {
    ReloadTree();
    RememberOpenDatabase(*path);
    return;
  }
  ForgetDatabase();
}

void CArticleTreeView::OnSaveArticleDatabase() {
  // Article documents keep their modified flag cleared, so this stores nothing by itself.
  if (framework::DocumentTemplate* articles = ArticleTemplate()) {
    const std::vector<framework::Document*> documents = articles->documents();
    for (framework::Document* document : documents)
      if (!document->saveModified()) break;
  }
}

void CArticleTreeView::OnDatabaseProperty() {
  if (!m_bDatabaseOpen) return;
  MessageService::show(QString::fromStdString(m_openDatabasePath), QMessageBox::Ok, MessageIcon::Information);
}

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
  int (CDatabaseLayer::*add)(int parentId, const std::string& name);
  int image;
  int selectedImage;
  const char* failureText;
};

QTreeWidgetItem* CArticleTreeView::AddNewNode(const NewNodeKind& kind) {
  if (!m_bDatabaseOpen || !m_pDatabase) return nullptr;
  const TargetStage target = FindTargetStage();
  const int nodeId = (m_pDatabase.get()->*kind.add)(target.id, kind.name);
  // A node the database did not add gets no item: an item with id 0 would stand for the
  // whole top level in later commands.
  if (nodeId == 0) {
    MessageService::show(QString::fromUtf8(kind.failureText), QMessageBox::Ok, MessageIcon::Error);
    return nullptr;
  }
  QTreeWidgetItem* item = MakeItem(kind.name, nodeId, kind.image, kind.selectedImage);
  if (target.item) {
    target.item->addChild(item);
    target.item->setExpanded(true);
  } else {
    m_wndTree->addTopLevelItem(item);
  }
  // The label editor opens only on an item that is laid out and in view.
  m_wndTree->scrollToItem(item);
  return item;
}

void CArticleTreeView::OnNewStage() {
  static const NewNodeKind stage{kNewStageName, &CDatabaseLayer::AddArticleStage, articles::kStageImage,
                                 articles::kSelectedStageImage, articles::kAddStageFailedText};
  if (QTreeWidgetItem* item = AddNewNode(stage)) m_wndTree->EditLabel(item);
}

void CArticleTreeView::OnNewArticle() {
  static const NewNodeKind article{kNewArticleName, &CDatabaseLayer::AddArticle, articles::kArticleImage,
                                   articles::kArticleImage, articles::kAddArticleFailedText};
  QTreeWidgetItem* item = AddNewNode(article);
  if (!item) return;
  m_wndTree->setCurrentItem(item);
  m_wndTree->EditLabel(item);
  framework::Document* document = NewArticleDocument(kNewArticleName);
  if (!document) return;
  if (auto* articleDocument = dynamic_cast<IArticleDocument*>(document)) articleDocument->SetArticleId(ItemId(item));
  RecordDocument(item, document);
}

void CArticleTreeView::OnDeleteArticle() {
  QTreeWidgetItem* item = SelectedItem();
  if (!m_pDatabase || !item || ItemImage(item) != articles::kArticleImage) return;
  if (!confirmDeletion(withTitle(res::IDS_CONFIRM_DELETE_ARTICLE, item->text(0)))) return;
  m_pDatabase->DeleteArticle(ItemId(item));
  // The article's document, if open, stays open; only the pane forgets it.
  ForgetItems(item);
  delete item;
  UpdateCommandStates();
}

void CArticleTreeView::OnDeleteStage() {
  QTreeWidgetItem* item = SelectedItem();
  if (!m_pDatabase || !item || ItemImage(item) != articles::kStageImage) return;
  if (!confirmDeletion(withTitle(res::IDS_CONFIRM_DELETE_STAGE, item->text(0)))) return;
  m_pDatabase->DeleteArticleStage(ItemId(item));
  ReloadTree();
}

void CArticleTreeView::OnRename() {
  if (QTreeWidgetItem* item = SelectedItem()) m_wndTree->EditLabel(item);
}

bool CArticleTreeView::CommitLabel(QTreeWidgetItem* item, const QString& text) {
  if (!item || text.isEmpty() || !m_pDatabase) return false;
  // A name the database did not store is not shown either.
  if (!m_pDatabase->RenameArticleNode(ItemId(item), text.toStdString())) return false;
  if (ItemImage(item) != articles::kStageImage)
    if (framework::Document* document = DocumentOf(item)) document->setTitle(text);
  return true;
}

void CArticleTreeView::OnDeleteSelected() {
  QTreeWidgetItem* item = SelectedItem();
  if (!m_bDatabaseOpen || !m_pDatabase || !item) return;
  if (!confirmDeletion(framework::loadString(res::IDS_CONFIRM_DELETE_SUBTREE))) return;
  const std::vector<int> ids = articles::collectSubtreeIds(m_records, ItemId(item));
  m_pDatabase->BeginTransaction();
  for (int id : ids) m_pDatabase->DeleteArticleNode(id);
  m_pDatabase->CommitTransaction();
  ReloadTree();
}

void CArticleTreeView::OnFindInDatabase() {
  if (!m_bDatabaseOpen) return;
  const std::optional<QString> query = m_dialogs.askFindText(DialogParent());
  if (!query) return;
  CSearchResultView* results = m_searchResults ? m_searchResults() : nullptr;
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
