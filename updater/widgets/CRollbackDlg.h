#pragma once
// The rollback mode's dialog: the backup groups of UpdateBackup.db (oldest first), the files
// saved in the current group (the first one, selected, on opening and after a rollback), and
// "roll back" to the state before the selected group's run, undoing it and every later run,
// newest first. The rollback runs on the GUI thread; what could not be restored is named in
// a warning. GUI thread only.

#include <QDialog>

#include <filesystem>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CRollbackDlg : public QDialog {
  Q_OBJECT

 public:
  // `moduleFolder`: the updater's folder, holding UpdateBackup.db (created when missing).
  explicit CRollbackDlg(const std::filesystem::path& moduleFolder, QWidget* parent = nullptr);

  QTreeWidget* GroupList() const { return m_groupList; }
  QTreeWidget* FileList() const { return m_backupFileList; }
  QPushButton* RollbackButton() const { return m_rollbackButton; }

  // Rolls back to the one selected group after asking; nothing unless exactly one is selected.
  void RollbackSelected();

  // Once the dialog has closed: what it did, in lines for standard error, and the
  // updater's exit status (updater::ExitStatus): kExitDone after rollbacks that restored
  // every file, or when there was nothing to roll back; kExitFailed when a file was not
  // restored or the backup database could not be read; kExitCancelled when the window
  // closed without a rollback.
  std::string EndReason() const;
  int ExitStatus() const;

 private:
  void InitGroupColumns();
  void InitFileColumns();
  void FillGroupList();
  void FillFileListOfGroup(int groupId);
  void SelectFirstGroup();
  void OnGroupChanged(QTreeWidgetItem* current);
  void ShowNotImplemented();
  // Rolls back the rows from the last one down to `selectedRow`; what failed, one line each.
  std::vector<std::string> RollbackDownTo(int selectedRow);

  std::filesystem::path m_moduleFolder;
  // What the window did: each rollback done ("group <id> (<date>)"), each file not
  // restored, and the last failure to read the database.
  std::vector<std::string> m_rolledBack;
  std::vector<std::string> m_notRestored;
  std::string m_readError;
  QTreeWidget* m_groupList;
  QTreeWidget* m_backupFileList;
  QPushButton* m_rollbackButton;
};
