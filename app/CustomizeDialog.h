#pragma once
// Customize: keyboard shortcuts by category (the popups of the frame menu
// res::IDR_MAINFRAME), toolbar options, and the list of commands with their toolbar buttons.

#include <QDialog>

#include <vector>

class CMainFrame;
class QAction;
class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QListWidget;
class QTabWidget;

namespace app {

class CustomizeDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CustomizeDialog(CMainFrame& frame);

  QTabWidget* pages() const { return m_pages; }
  // Category names of the Keyboard page and of the Commands page.
  QStringList keyboardCategories() const;
  QStringList commandCategories() const;
  // Command ids listed under a category of the Commands page.
  std::vector<int> commandsOf(const QString& category) const;
  // Shows or hides the toolbar button of a command that has a stand-in button (Open RFC).
  void setButtonShown(int commandId, bool shown);

 private:
  QWidget* makeKeyboardPage();
  QWidget* makeOptionsPage();
  QWidget* makeCommandsPage();
  void fillCommandList(QListWidget& list, const QString& category) const;
  void showKeysOfSelected();
  QAction* selectedKeyboardAction() const;
  QAction* toolbarButtonOf(int commandId) const;

  CMainFrame& m_frame;
  QTabWidget* m_pages;
  QComboBox* m_keyCategory = nullptr;
  QListWidget* m_keyCommands = nullptr;
  QListWidget* m_currentKeys = nullptr;
  QKeySequenceEdit* m_newKey = nullptr;
  QListWidget* m_commandCategories = nullptr;
  QListWidget* m_commands = nullptr;
  QCheckBox* m_buttonShown = nullptr;
};

}  // namespace app
