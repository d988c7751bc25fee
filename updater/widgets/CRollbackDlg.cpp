/*
 * Lists the backup groups with their files and rolls groups back on request. Setting up a list's
 * columns also empties it, so the constructor and RollbackSelected run the same sequence: group
 * columns, groups, file columns, first group. The last step changes the current item, and through
 * that signal OnGroupChanged loads the files. A group's id and date are read back from the row's
 * text, not from a kept record. Results gather in m_rolledBack, m_notRestored and m_readError,
 * from which EndReason and ExitStatus are worked out.
 */
#include "updater/widgets/CRollbackDlg.h"

#include "framework/MessageService.h"
#include "platform/NumberParse.h"
#include "platform/SqliteError.h"
#include "resources/UpdaterStrings.h"
#include "updater/CBackupDB.h"
#include "updater/Rollback.h"
#include "updater/ExitStatus.h"
#include "updater/widgets/UpdaterImages.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <boost/format.hpp>

namespace {

QString text(int id) { return QString::fromStdString(updres::loadUpdaterString(id)); }

QTreeWidget* makeList(QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setRootIsDecorated(false);
  // Rows must stay in the order they were added: RollbackDownTo takes a higher row number for a
  // later run.
  list->setSortingEnabled(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  return list;
}

void setColumns(QTreeWidget* list, int firstString, int firstWidth, int secondString, int secondWidth,
                bool secondRight) {
  list->clear();
  list->setColumnCount(2);
  list->setHeaderLabels({text(firstString), text(secondString)});
  list->setColumnWidth(0, firstWidth);
  list->setColumnWidth(1, secondWidth);
  // This aligns the header only; the rows of the file list get their alignment when
  // FillFileListOfGroup adds them.
  list->headerItem()->setTextAlignment(1, (secondRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void showBox(const QString& message, framework::MessageIcon icon) {
  framework::MessageRequest box;
  box.text = message;
  // File paths and database errors are shown as they are, and could otherwise be taken for rich
  // text.
  box.textFormat = Qt::PlainText;
  box.icon = icon;
  box.caption = QStringLiteral("Updater");
  framework::MessageService::show(box);
}

}  // namespace

CRollbackDlg::CRollbackDlg(const std::filesystem::path& moduleFolder, QWidget* parent)
    : QDialog(parent), m_moduleFolder(moduleFolder) {
  setWindowTitle(QStringLiteral("回滚到以前的版本"));
  setWindowIcon(updater::widgets::programIcon());
  m_groupList = makeList(this);
  // Several groups can be marked, but RollbackSelected acts on exactly one; the later runs are
  // included by RollbackDownTo without being selected.
  m_groupList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_backupFileList = makeList(this);
  auto* buttons = new QDialogButtonBox(this);
  m_rollbackButton = buttons->addButton(QStringLiteral("回滚"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("有效可回滚的批次："), this));
  layout->addWidget(m_groupList);
  layout->addWidget(new QLabel(QStringLiteral("回滚信息："), this));
  layout->addWidget(m_backupFileList, 1);
  layout->addWidget(buttons);
  resize(460, 420);

  // The About item: there is no system menu, so it sits in the dialog's context menu.
  const QString about = text(updres::IDS_ABOUT);
  if (!about.isEmpty()) {
    auto* action = new QAction(about, this);
    action->setData(updres::IDS_ABOUT);
    connect(action, &QAction::triggered, this, &CRollbackDlg::ShowNotImplemented);
    addAction(action);
    setContextMenuPolicy(Qt::ActionsContextMenu);
  }
  // The button box's accepted signal is left unconnected, so a rollback keeps the dialog open for
  // another one.
  connect(m_rollbackButton, &QPushButton::clicked, this, &CRollbackDlg::RollbackSelected);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Connected before the lists are filled, because SelectFirstGroup relies on this signal to show
  // the first group's files.
  connect(m_groupList, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current) { OnGroupChanged(current); });

  InitGroupColumns();
  FillGroupList();
  InitFileColumns();
  SelectFirstGroup();
}

void CRollbackDlg::SelectFirstGroup() {
  // The file list shows the current group and the button acts on the selected one: both
  // start on the same row, so what is shown is what would be rolled back.
  QTreeWidgetItem* first = m_groupList->topLevelItem(0);
  // Without any group the file list stays empty, and the button finds nothing selected to act on.
  if (!first) return;
  // Becoming the current row lists its files.
  m_groupList->setCurrentItem(first, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CRollbackDlg::InitGroupColumns() {
  setColumns(m_groupList, updres::IDS_GROUP, 50, updres::IDS_DATE_TIME, 150, false);
}

void CRollbackDlg::InitFileColumns() {
  setColumns(m_backupFileList, updres::IDS_FILE_NAME, 250, updres::IDS_FILE_SIZE, 120, true);
}

void CRollbackDlg::FillGroupList() {
  std::vector<BackupGroupRecord> groups;
  try {
    // The database object is a temporary that ends with this statement, so the dialog holds none
    // while RollbackGroup works on the same folder. If the call throws, the loop below still lists
    // whatever it had put into the vector before.
    CBackupDB(m_moduleFolder, false).GetBackupGroups(groups);
  } catch (const platform::SqliteError& error) {
    m_readError = error.what();
    showBox(QStringLiteral("The backup database cannot be read: %1").arg(QString::fromStdString(error.what())),
            framework::MessageIcon::Warning);
  }
  for (const auto& group : groups)
    new QTreeWidgetItem(m_groupList, QStringList{QString::number(group.id), QString::fromStdString(group.date)});
}

void CRollbackDlg::FillFileListOfGroup(int groupId) {
  // Emptied before the read, so a failed one does not leave another group's files under the new
  // current row.
  m_backupFileList->clear();
  std::vector<BackupFileRecord> files;
  try {
    CBackupDB(m_moduleFolder, false).GetBackupFiles(groupId, files);
  } catch (const platform::SqliteError& error) {
    m_readError = error.what();
    showBox(QStringLiteral("The backup database cannot be read: %1").arg(QString::fromStdString(error.what())),
            framework::MessageIcon::Warning);
  }
  for (const auto& file : files) {
    auto* row = new QTreeWidgetItem(m_backupFileList,
                                    QStringList{QString::fromStdString(file.path), QString::number(file.size)});
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
}

void CRollbackDlg::OnGroupChanged(QTreeWidgetItem* current) {
  // Clearing the list reports a change to no row.
  if (!current) return;
  // The id is parsed from the text that FillGroupList put in column 0. Changing what that column
  // shows would break this call and the one in RollbackDownTo.
  FillFileListOfGroup(platform::parseLeadingInt(current->text(0).toStdString()));
}

void CRollbackDlg::ShowNotImplemented() { framework::MessageService::show(QStringLiteral("Not implement yet!")); }

// The confirmation text must hold placeholders for exactly two values, the group's id and then its
// date, since Boost.Format by default throws when the count differs. Nothing is changed before the
// answer is Yes.
void CRollbackDlg::RollbackSelected() {
  const QList<QTreeWidgetItem*> selected = m_groupList->selectedItems();
  if (selected.size() != 1) return;
  QTreeWidgetItem* chosen = selected.front();
  // Boost.Format reads only the format string as a format, never the stored date text.
  const std::string question = (boost::format(updres::loadUpdaterString(updres::IDS_CONFIRM_ROLLBACK)) %
                                chosen->text(0).toStdString() % chosen->text(1).toStdString())
                                   .str();
  framework::MessageRequest box;
  box.text = QString::fromStdString(question);
  box.textFormat = Qt::PlainText;
  box.buttons = QMessageBox::Yes | QMessageBox::No;
  box.icon = framework::MessageIcon::Question;
  box.caption = QStringLiteral("Updater");
  // The row and the group's name, not the item, are kept across the question: the box runs
  // an event loop.
  const int chosenRow = m_groupList->indexOfTopLevelItem(chosen);
  const std::string group = chosen->text(0).toStdString() + " (" + chosen->text(1).toStdString() + ")";
  if (framework::MessageService::show(box) != QMessageBox::Yes) return;

  const std::vector<std::string> failures = RollbackDownTo(chosenRow);
  // The group is recorded even when something failed. ExitStatus looks at m_notRestored first, so
  // such a session still ends as failed.
  m_rolledBack.push_back(group);
  m_notRestored.insert(m_notRestored.end(), failures.begin(), failures.end());
  // Clearing the group list deletes its items, so `chosen` must not be used from here on. The
  // lists are rebuilt before the result box opens, which then appears over the current state.
  InitGroupColumns();
  FillGroupList();
  InitFileColumns();
  SelectFirstGroup();
  if (failures.empty()) {
    showBox(text(updres::IDS_ROLLBACK_COMPLETED), framework::MessageIcon::Information);
    return;
  }
  QString warning = QStringLiteral("The rollback is not complete. These files were not restored:");
  for (const std::string& line : failures) warning += "\n" + QString::fromStdString(line);
  showBox(warning, framework::MessageIcon::Warning);
}

std::vector<std::string> CRollbackDlg::RollbackDownTo(int selectedRow) {
  std::vector<std::string> failures;
  // With 5 rows and row 2 selected, rows 4, 3 and 2 are undone in that order. The oldest group has
  // to come last, so that where two runs replaced the same file, the copy saved first is the one
  // that remains.
  for (int row = m_groupList->topLevelItemCount() - 1; row >= selectedRow; --row) {
    const std::string groupText = m_groupList->topLevelItem(row)->text(0).toStdString();
    const int group = platform::parseLeadingInt(groupText);
    try {
      for (const std::string& path : updater::RollbackGroup(group, m_moduleFolder))
        failures.push_back("group " + groupText + ": " + path);
    } catch (const platform::SqliteError& error) {
      // The lists are rebuilt from the database as the error left it.
      failures.push_back("group " + groupText + ": the backup database failed: " + error.what());
      // A database error ends the loop and older groups are not tried. A path that could not be
      // restored only adds a line, and the next group still follows.
      break;
    }
  }
  return failures;
}

std::string CRollbackDlg::EndReason() const {
  std::string text;
  for (const std::string& group : m_rolledBack)
    text += "Updater: rolled back to the state before group " + group + ".\n";
  if (!m_notRestored.empty()) {
    text += "Updater: the rollback is not complete; these files were not restored:\n";
    for (const std::string& line : m_notRestored) text += "  " + line + "\n";
  }
  // m_notRestored grows only together with m_rolledBack, so the failed files collected above are
  // not lost here. The read error is tested before the empty list, because a failed read can also
  // leave the list empty and must not be reported as nothing to roll back.
  if (!m_rolledBack.empty()) return text;
  if (!m_readError.empty()) return "Updater: the backup database could not be read (" + m_readError + "); nothing was rolled back.\n";
  if (m_groupList->topLevelItemCount() == 0) return "Updater: there is nothing to roll back; no update was backed up here.\n";
  return "Updater: the rollback window was closed; nothing was rolled back.\n";
}

// A file that was not restored outranks everything: two groups rolled back with one file missing
// still exit as failed. m_readError is never cleared, but a rollback that restored every file
// takes precedence over it.
int CRollbackDlg::ExitStatus() const {
  if (!m_notRestored.empty()) return updater::kExitFailed;
  if (!m_rolledBack.empty()) return updater::kExitDone;
  if (!m_readError.empty()) return updater::kExitFailed;
  return m_groupList->topLevelItemCount() == 0 ? updater::kExitDone : updater::kExitCancelled;
}
