#include "panes/DatabaseTreePane.h"

#include "database/widgets/DatabaseFileDialogs.h"
#include "framework/MdiFrame.h"
#include "framework/MessageService.h"
#include "framework/PopupMenus.h"
#include "panes/CFindInDatabaseDlg.h"
#include "panes/COfficeTreeCtrl.h"
#include "panes/CSearchResultView.h"
#include "panes/DatabaseWaitSign.h"
#include "panes/DeletionProgress.h"
#include "panes/MaskedImageList.h"
#include "panes/OfficeTreeBehaviour.h"
#include "panes/OpenDatabase.h"
#include "panes/PaneAccelerators.h"
#include "resources/Menus.h"
#include "resources/ResourceIds.h"
#include "xmlstore/CConfigWriter.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMetaObject>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace panes {

namespace {

using database::askDatabaseFileToCreate;
using database::askDatabaseFileToOpen;
using framework::MessageIcon;
using framework::MessageService;

// Shown when a database opened but its tree could not be read; %s is the file's path.
constexpr const char* kUnreadableDatabaseText =
    "The database \"%s\" could not be read. It is damaged or is not a database of this kind, and has not been "
    "opened.";

// Shown when New did not make a database; %1 is the path, %2 why.
constexpr const char* kNotCreatedText = "The database \"%1\" could not be created. %2";
constexpr const char* kOpenInOtherPaneReason = "It is the database open in the other pane.";
constexpr const char* kNoFolderReason = "Its folder does not exist.";
constexpr const char* kFolderNotWritableReason = "Its folder cannot be written to.";
constexpr const char* kNotWrittenReason = "The file could not be written, or the file there could not be replaced.";

// Asked when the file at a new database's chosen name appeared or changed between the choice
// and its replacement; %1 is the path.
constexpr const char* kChangedSinceChosenText =
    "The file \"%1\" was created or changed by another program after you chose it. Replace it with a new, empty "
    "database?";

// What a file dialog's answer was about: whether a file was there and which one, as it was.
struct FileSnapshot {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  static FileSnapshot of(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return {};
    return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim};
  }
  bool operator==(const FileSnapshot& other) const {
    return present == other.present && device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
  bool operator!=(const FileSnapshot& other) const { return !(*this == other); }
};

// Why a database could not be made at `path`, as far as its folder tells.
const char* creationFailureReason(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return kNoFolderReason;
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return kFolderNotWritableReason;
  return kNotWrittenReason;
}

DatabaseTreePane::Dialogs defaultDialogs(int filterStringId, const QString& suffix) {
  return {[filterStringId, suffix](QWidget* parent) { return askDatabaseFileToCreate(parent, filterStringId, suffix); },
          [filterStringId, suffix](QWidget* parent) { return askDatabaseFileToOpen(parent, filterStringId, suffix); },
          [](QWidget* parent) -> std::optional<QString> {
            CFindInDatabaseDlg dialog(parent);
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            return dialog.m_strTitle;
          }};
}

}  // namespace

// The flow's messages as the pane shows them: error boxes, the tree read again, and a
// progress window that comes up once a deletion runs longer than the pane's delay.
class DatabaseTreePane::FlowPane : public DatabaseCommandFlow::Pane {
 public:
  explicit FlowPane(DatabaseTreePane& pane) : m_pane(pane) {}
  CDatabaseLayer* database() override { return m_pane.IsDatabaseOpen() ? m_pane.GetDatabase() : nullptr; }
  void tell(const QString& text) override { MessageService::show(text, QMessageBox::Ok, MessageIcon::Error); }
  void rereadTree() override { m_pane.RebuildTree(); }
  std::unique_ptr<DatabaseCommandFlow::Progress> startProgress(std::size_t total) override {
    return std::make_unique<Progress>(total, m_pane.m_deletionProgressDelay, m_pane.DialogParent());
  }

 private:
  class Progress : public DatabaseCommandFlow::Progress {
   public:
    Progress(std::size_t total, std::chrono::milliseconds delay, QWidget* parent) : m_progress(total, delay, parent) {}
    void operator()(std::size_t deleted) override { m_progress(deleted); }
    void close() override { m_progress.close(); }

   private:
    DeletionProgress m_progress;
  };

  DatabaseTreePane& m_pane;
};

DatabaseTreePane::DatabaseTreePane(OpenDatabase& database, Setup setup, QWidget* parent)
    : DatabaseTreePane(database, std::move(setup), new COfficeTreeCtrl, parent) {}

DatabaseTreePane::DatabaseTreePane(OpenDatabase& database, Setup setup, QTreeView* tree, QWidget* parent)
    : QWidget(parent),
      m_database(database),
      m_setup(std::move(setup)),
      m_wndTree(tree),
      m_wndToolBar(new QToolBar(this)),
      m_commands(
          *this, [this](int commandId) { RunCommand(commandId); },
          [this](int commandId) {
            framework::CommandUpdate update(commandId);
            handleUpdate(update);
            return update;
          },
          Qt::WidgetWithChildrenShortcut),
      m_dialogs(defaultDialogs(m_setup.fileFilterStringId, m_setup.fileSuffix)),
      m_waitSign(new DatabaseWaitSign([this] { return m_database.path(); }, this)),
      m_flowPane(std::make_unique<FlowPane>(*this)),
      m_flow(*m_flowPane) {
  m_database.setWaitObserver([sign = m_waitSign] { sign->stillWaiting(); });
  m_wndTree->setParent(this);
  m_wndTree->setObjectName(QStringLiteral("tree%1").arg(m_setup.treeControlId));
  // Without images the items simply show no icon.
  CreateMaskedImageList(m_imageList, m_setup.treeImages);

  m_commands.addPopup(res::panePopup(m_setup.popupTitle));
  if (m_setup.commandIcon) {
    for (const auto& [commandId, action] : m_commands.actions())
      action->setIcon(m_setup.commandIcon(commandId, *style()));
  }
  const std::vector<res::Accelerator>& keys = res::accelerators(m_setup.acceleratorTableId);
  m_commands.applyAccelerators(keys);
  m_wndToolBar->setIconSize(QSize(16, 16));
  m_wndToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  m_commands.fillToolBar(*m_wndToolBar, res::toolbar(m_setup.toolBarId).buttons);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_wndToolBar);
  layout->addWidget(m_wndTree);
  setFocusProxy(m_wndTree);

  new PaneAccelerators(m_wndTree, keys, {[this](int id) { return Action(id); }, [this] { UpdateCommandStates(); }});
  connect(m_wndTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateCommandStates(); });
}

DatabaseTreePane::~DatabaseTreePane() {
  m_database.setWaitObserver({});
  m_database.close();
  m_database.setOpen(false);
}

void DatabaseTreePane::SetDialogs(Dialogs dialogs) { m_dialogs = std::move(dialogs); }

void DatabaseTreePane::SetSearchResultProvider(std::function<CSearchResultView*()> provider) {
  m_searchResults = std::move(provider);
}

CSearchResultView* DatabaseTreePane::SearchResults() const { return m_searchResults ? m_searchResults() : nullptr; }

void DatabaseTreePane::RunCommand(int commandId) {
  // A label editor left open would end while the command runs (a box takes the focus) and
  // change the tree under it: it ends here, before anything else.
  if (auto* editing = dynamic_cast<LabelEditing*>(m_wndTree))
    editing->EndLabelEditExcept(commandId == m_setup.renameCommandId ? m_wndTree->currentIndex() : QModelIndex());
  m_flow.DeliverPendingNotice();
  {
    const DatabaseCommandFlow::RunningCommand running(m_flow);
    handleCommand(commandId);
  }
  UpdateCommandStates();
}

bool DatabaseTreePane::NoteGoneAfterEdit(int nodeId, const QString& name, const char* goneText) {
  if (!m_flow.NoteIfGoneAfterEdit(nodeId, name, goneText)) return false;
  // Queued: the editor closes after its commit; a command run meanwhile gives the notice first.
  QMetaObject::invokeMethod(
      this, [this] { m_flow.DeliverPendingNotice(); }, Qt::QueuedConnection);
  return true;
}

void DatabaseTreePane::ForgetDeletedResults(int resultKind, std::vector<int> deletedIds) const {
  CSearchResultView* results = SearchResults();
  if (!results) return;
  std::sort(deletedIds.begin(), deletedIds.end());
  results->ForgetDeletedResults(resultKind, [&deletedIds](int nodeId) {
    return std::binary_search(deletedIds.begin(), deletedIds.end(), nodeId);
  });
}

COfficeTreeCtrl* DatabaseTreePane::Tree() const { return qobject_cast<COfficeTreeCtrl*>(m_wndTree); }

CDatabaseLayer* DatabaseTreePane::GetDatabase() const { return m_database.get(); }

bool DatabaseTreePane::IsDatabaseOpen() const { return m_database.isOpen(); }

const std::string& DatabaseTreePane::OpenDatabasePath() const { return m_database.path(); }

void DatabaseTreePane::UpdateCommandStates() { m_commands.updateStates(); }

void DatabaseTreePane::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  m_commands.fillMenu(menu, res::panePopup(m_setup.popupTitle).items);
  UpdateCommandStates();
  // A real menu triggers the chosen action itself; a scripted one only names it.
  bool triggered = false;
  for (QAction* action : menu.actions())
    connect(action, &QAction::triggered, &menu, [&triggered] { triggered = true; });
  QAction* chosen = framework::PopupMenus::exec(menu, event->globalPos());
  if (chosen && !triggered) chosen->trigger();
  event->accept();
}

// ---- The tree's items ----

int DatabaseTreePane::ItemImage(const QTreeWidgetItem* item) { return item->data(0, kImageRole).toInt(); }

int DatabaseTreePane::ItemId(const QTreeWidgetItem* item) { return item->data(0, kNodeIdRole).toInt(); }

QTreeWidgetItem* DatabaseTreePane::ItemOfId(int nodeId) const {
  COfficeTreeCtrl* tree = Tree();
  if (!tree) return nullptr;
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if (ItemId(*it) == nodeId) return *it;
  return nullptr;
}

QTreeWidgetItem* DatabaseTreePane::SelectedItem() const {
  const COfficeTreeCtrl* tree = Tree();
  return tree ? tree->currentItem() : nullptr;
}

bool DatabaseTreePane::SelectedHasImage(int image) const {
  const QTreeWidgetItem* item = SelectedItem();
  return item != nullptr && ItemImage(item) == image;
}

QIcon DatabaseTreePane::IconFor(int image, int selectedImage) const {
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

QTreeWidgetItem* DatabaseTreePane::MakeItem(const std::string& name, int nodeId, int image, int selectedImage) const {
  auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(name)));
  item->setData(0, kNodeIdRole, nodeId);
  item->setData(0, kImageRole, image);
  item->setIcon(0, IconFor(image, selectedImage));
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  return item;
}

// ---- The database flow ----

void DatabaseTreePane::ForgetDatabase() {
  ClearTreeState();
  m_database.setOpen(false);
  UpdateCommandStates();
}

bool DatabaseTreePane::LoadTree() {
  RebuildTree();
  return true;
}

void DatabaseTreePane::RejectUnreadableDatabase(std::string path) {
  // Nothing of a tree read in part stays on screen behind the message.
  ClearTreeState();
  MessageService::show(
      QString::fromUtf8(kUnreadableDatabaseText).replace(QStringLiteral("%s"), QString::fromStdString(path)),
      QMessageBox::Ok, MessageIcon::Error);
  // Documents still open store what they hold before the connection goes; a window the
  // user keeps, unsaved, keeps the connection it stores through.
  if (!CloseDocuments()) return;
  m_database.close();
  ForgetDatabase();
}

void DatabaseTreePane::RememberOpenDatabase(const std::string& path) {
  m_database.setPath(path);
  GetConfigWriter().SetString(m_setup.configKey, path);
}

QWidget* DatabaseTreePane::DialogParent() {
  framework::MdiFrame* mainFrame = framework::MdiFrame::mainFrame();
  return mainFrame ? static_cast<QWidget*>(mainFrame) : window();
}

bool DatabaseTreePane::MayCreateAt(const std::string& path) const {
  if (!m_otherDatabase || m_otherDatabase->path().empty()) return true;
  std::error_code ec;
  return !std::filesystem::equivalent(path, m_otherDatabase->path(), ec);
}

void DatabaseTreePane::NewDatabase() {
  const std::optional<std::string> path = m_dialogs.chooseNewDatabase(DialogParent());
  if (!path) return;
  // The dialog's answer (replace the file there, or no question when there was none) holds for
  // the file as it was then; closing the windows may keep the user a while.
  const FileSnapshot chosen = FileSnapshot::of(*path);
  if (!CloseDocuments()) return;
  if (FileSnapshot::of(*path) != chosen &&
      MessageService::show(QString::fromUtf8(kChangedSinceChosenText).arg(QString::fromStdString(*path)),
                           QMessageBox::Yes | QMessageBox::No, MessageIcon::Question,
                           QMessageBox::No) != QMessageBox::Yes)
    return;
  m_database.close();
  ClearTreeState();
  const bool allowed = MayCreateAt(*path);
  if (allowed && m_database.makeConnection() && m_database.get()->Create(*path, {}, {}, {}) &&
      CreateTables(*m_database.get())) {
    m_database.setOpen(true);
    RememberOpenDatabase(*path);
    UpdateCommandStates();
    return;
  }
  // A file made without its tables is not kept open half-made.
  m_database.close();
  ForgetDatabase();
  const char* reason = allowed ? creationFailureReason(*path) : kOpenInOtherPaneReason;
  MessageService::show(QString::fromUtf8(kNotCreatedText).arg(QString::fromStdString(*path), QString::fromUtf8(reason)),
                       QMessageBox::Ok, MessageIcon::Error);
}

void DatabaseTreePane::OpenDatabaseFile() {
  const std::optional<std::string> path = m_dialogs.chooseDatabaseToOpen(DialogParent());
  if (!path) return;
  if (m_database.isOpen()) {
    if (*path == m_database.path()) {
      MessageService::showString(res::IDS_DATABASE_ALREADY_OPEN, QMessageBox::Ok, MessageIcon::Warning);
      return;
    }
    if (MessageService::showString(res::IDS_CLOSE_OPEN_DATABASE, QMessageBox::Yes | QMessageBox::No,
                                   MessageIcon::Question) != QMessageBox::Yes)
      return;
  }
  if (!CloseDocuments()) return;
  m_database.close();
  std::error_code error;
  // A file that has vanished meanwhile: nothing more happens.
  if (!m_database.makeConnection() || !std::filesystem::exists(*path, error)) {
    ForgetDatabase();
    return;
  }
  // A file that does not open, or whose tree cannot be read, is not taken for an empty one.
  if (!m_database.get()->Open(*path, {}, {}, {}) || !LoadTree()) {
    RejectUnreadableDatabase(*path);
    return;
  }
  RememberOpenDatabase(*path);
}

void DatabaseTreePane::ShowDatabaseProperty() {
  if (!m_database.isOpen()) return;
  MessageService::show(QString::fromStdString(m_database.path()), QMessageBox::Ok, MessageIcon::Information);
}

}  // namespace panes
