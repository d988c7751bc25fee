/*
 * Lets the user change shortcuts, icon size, tool tips and one toolbar button while the program
 * runs. The pages work directly on the frame's shared actions and toolbars, so each change applies
 * at once and Close has nothing to save or undo. On the keyboard and commands pages a chosen
 * category goes through fillCommandList(), which stores a command id in each item; the selection
 * handlers read that id back to find the action or button. The frame must have its bars and
 * actions before the dialog is built.
 */
#include "app/CustomizeDialog.h"

#include "app/CMainFrame.h"
#include "framework/CommandActions.h"
#include "framework/Strings.h"
#include "resources/Menus.h"
#include "resources/ResourceIds.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace app {

namespace {

// These texts are both the entries shown and the keys that commandsOf() and fillCommandList()
// compare with, so the two uses must stay identical.
const QString kAllCommands = QStringLiteral("All Commands");
const QString kBuiltInMenus = QStringLiteral("Built-in Menus");
const QString kNewMenu = QStringLiteral("New Menu");

// Appends the ids in menu order, going into a submenu where it stands: command A, a popup holding
// B, then command C give A, B, C. Other kinds of item, such as separators, are skipped.
void collectCommands(const std::vector<res::MenuItem>& items, std::vector<int>& ids) {
  for (const res::MenuItem& item : items) {
    if (item.kind == res::MenuItem::Kind::Command) ids.push_back(item.commandId);
    if (item.kind == res::MenuItem::Kind::Popup) collectCommands(item.items, ids);
  }
}

// Items of "Built-in Menus" carry no id under this role, and toInt() then reads 0.
constexpr int kCommandIdRole = Qt::UserRole;

}  // namespace

CustomizeDialog::CustomizeDialog(CMainFrame& frame) : QDialog(&frame), m_frame(frame), m_pages(new QTabWidget(this)) {
  setWindowTitle(tr("Customize"));
  m_pages->addTab(makeKeyboardPage(), tr("&Keyboard"));
  m_pages->addTab(makeOptionsPage(), tr("&Options"));
  m_pages->addTab(makeCommandsPage(), tr("&Commands"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close has the reject role in QDialogButtonBox, so its click arrives as rejected().
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pages);
  layout->addWidget(buttons);
  resize(520, 400);
}

QStringList CustomizeDialog::keyboardCategories() const {
  QStringList names;
  // commandsOf() finds a popup again by this same plain text, so both must strip the menu text in
  // the same way.
  for (const res::MenuItem& popup : res::menu(res::IDR_MAINFRAME))
    names << framework::plainMenuText(QString::fromStdString(popup.text));
  names << kAllCommands;
  return names;
}

QStringList CustomizeDialog::commandCategories() const {
  QStringList names = keyboardCategories();  // the menu's popups, then all commands
  names << kBuiltInMenus << kNewMenu;
  return names;
}

std::vector<int> CustomizeDialog::commandsOf(const QString& category) const {
  std::vector<int> ids;
  if (category == kAllCommands) {
    for (const auto& [commandId, action] : m_frame.commandActions()) {
      // The toolbar command is left out: CMainFrame gives it a submenu and no handler of its own.
      if (commandId != res::ID_VIEW_TOOLBAR) ids.push_back(commandId);
    }
    return ids;
  }
  for (const res::MenuItem& popup : res::menu(res::IDR_MAINFRAME)) {
    // No early exit, so popups with equal text would add their commands together. A category that
    // matches no popup gives an empty list.
    if (framework::plainMenuText(QString::fromStdString(popup.text)) == category) collectCommands(popup.items, ids);
  }
  return ids;
}

void CustomizeDialog::fillCommandList(QListWidget& list, const QString& category) const {
  list.clear();
  if (category == kBuiltInMenus) {
    // Reads the menu bar as it is now, whereas the other categories come from the menu resource or
    // the frame's actions.
    for (QAction* popup : m_frame.menuBar()->actions()) list.addItem(framework::plainMenuText(popup->text()));
    return;
  }
  for (int commandId : commandsOf(category)) {
    // The menu resource may name a command for which the frame has no action; it is still listed,
    // by its tool tip text and without an icon.
    QAction* action = m_frame.commandActions().count(commandId) != 0 ? m_frame.commandActions().at(commandId) : nullptr;
    const QString text = action != nullptr ? framework::plainMenuText(action->text()) : framework::toolTipOf(commandId);
    // Giving the list as parent appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(action != nullptr ? action->icon() : QIcon(), text, &list);
    item->setData(kCommandIdRole, commandId);
  }
}

QWidget* CustomizeDialog::makeKeyboardPage() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  m_keyCategory = new QComboBox(page);
  m_keyCategory->addItems(keyboardCategories());
  m_keyCommands = new QListWidget(page);
  m_currentKeys = new QListWidget(page);
  m_newKey = new QKeySequenceEdit(page);
  auto* assign = new QPushButton(tr("&Assign"), page);
  auto* remove = new QPushButton(tr("&Remove"), page);
  grid->addWidget(new QLabel(tr("Category:"), page), 0, 0);
  grid->addWidget(m_keyCategory, 1, 0);
  grid->addWidget(new QLabel(tr("Commands:"), page), 2, 0);
  grid->addWidget(m_keyCommands, 3, 0, 3, 1);
  grid->addWidget(new QLabel(tr("Current keys:"), page), 0, 1);
  grid->addWidget(m_currentKeys, 1, 1, 2, 1);
  grid->addWidget(remove, 1, 2);
  grid->addWidget(new QLabel(tr("Press new shortcut key:"), page), 3, 1);
  grid->addWidget(m_newKey, 4, 1);
  grid->addWidget(assign, 4, 2);

  connect(m_keyCategory, &QComboBox::currentTextChanged, this,
          [this](const QString& category) { fillCommandList(*m_keyCommands, category); });
  connect(m_keyCommands, &QListWidget::currentRowChanged, this, &CustomizeDialog::showKeysOfSelected);
  connect(assign, &QPushButton::clicked, this, [this] {
    QAction* action = selectedKeyboardAction();
    if (action == nullptr || m_newKey->keySequence().isEmpty()) return;
    // setShortcuts() replaces the whole list, so the new key is added to a copy of the present
    // ones. It goes to the end, which leaves the first key, the one shortcut() returns, as it was.
    QList<QKeySequence> keys = action->shortcuts();
    keys.append(m_newKey->keySequence());
    action->setShortcuts(keys);
    m_newKey->clear();
    showKeysOfSelected();
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    QAction* action = selectedKeyboardAction();
    if (action == nullptr || m_currentKeys->currentRow() < 0) return;
    QList<QKeySequence> keys = action->shortcuts();
    // showKeysOfSelected() adds one row per key in the order of shortcuts(), so the row is also
    // the index: with Ctrl+N and F2 listed, row 1 removes F2. The list is rebuilt afterwards to
    // keep the two in step.
    keys.removeAt(m_currentKeys->currentRow());
    action->setShortcuts(keys);
    showKeysOfSelected();
  });
  // The combo box chose its first entry during addItems(), before the signal was connected, so the
  // first fill is made by hand.
  fillCommandList(*m_keyCommands, m_keyCategory->currentText());
  return page;
}

// Null when nothing is selected or the frame has no action for the command; Assign and Remove then
// do nothing.
QAction* CustomizeDialog::selectedKeyboardAction() const {
  const QListWidgetItem* item = m_keyCommands->currentItem();
  if (item == nullptr) return nullptr;
  const auto& actions = m_frame.commandActions();
  const auto found = actions.find(item->data(kCommandIdRole).toInt());
  return found == actions.end() ? nullptr : found->second;
}

void CustomizeDialog::showKeysOfSelected() {
  m_currentKeys->clear();
  if (QAction* action = selectedKeyboardAction()) {
    for (const QKeySequence& key : action->shortcuts()) m_currentKeys->addItem(key.toString(QKeySequence::NativeText));
  }
}

QWidget* CustomizeDialog::makeOptionsPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* largeIcons = new QCheckBox(tr("&Large icons"), page);
  // The limit of 20 lies between the two widths the handler below sets, 16 and 24. The box is set
  // before the connection, so opening the dialog does not resize the bars.
  largeIcons->setChecked(m_frame.standardToolBar()->iconSize().width() > 20);
  auto* keysInTips = new QCheckBox(tr("Show shortcut &keys in ScreenTips"), page);
  layout->addWidget(new QLabel(tr("Other"), page));
  layout->addWidget(largeIcons);
  layout->addWidget(keysInTips);
  layout->addStretch();
  connect(largeIcons, &QCheckBox::toggled, this, [this](bool large) {
    const QSize size = large ? QSize(24, 24) : QSize(16, 16);
    m_frame.standardToolBar()->setIconSize(size);
    m_frame.formatToolBar()->setIconSize(size);
  });
  connect(keysInTips, &QCheckBox::toggled, this, [this](bool withKeys) {
    for (const auto& [commandId, action] : m_frame.commandActions()) {
      // Starts from the command's own tip and not from the action's present one, so repeated
      // toggling cannot add the key twice. Only the first shortcut is shown, and a command without
      // one keeps the plain tip.
      const QString tip = framework::toolTipOf(commandId);
      const QKeySequence key = action->shortcut();
      action->setToolTip(withKeys && !key.isEmpty()
                             ? tip + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')')
                             : tip);
    }
  });
  return page;
}

QWidget* CustomizeDialog::makeCommandsPage() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  m_commandCategories = new QListWidget(page);
  m_commandCategories->addItems(commandCategories());
  m_commands = new QListWidget(page);
  m_buttonShown = new QCheckBox(tr("&Show its toolbar button"), page);
  m_buttonShown->setEnabled(false);
  grid->addWidget(new QLabel(tr("Categories:"), page), 0, 0);
  grid->addWidget(m_commandCategories, 1, 0);
  grid->addWidget(new QLabel(tr("Commands:"), page), 0, 1);
  grid->addWidget(m_commands, 1, 1);
  grid->addWidget(m_buttonShown, 2, 1);
  connect(m_commandCategories, &QListWidget::currentTextChanged, this,
          [this](const QString& category) { fillCommandList(*m_commands, category); });
  connect(m_commands, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    QAction* button = item != nullptr ? toolbarButtonOf(item->data(kCommandIdRole).toInt()) : nullptr;
    // Without the blocker, showing the state of the newly selected command would reach the toggled
    // handler below as if the user had clicked the box.
    const QSignalBlocker quiet(m_buttonShown);
    m_buttonShown->setEnabled(button != nullptr);
    // An action's isVisible() is its own flag, so the box is right even while the whole toolbar is
    // hidden.
    m_buttonShown->setChecked(button != nullptr && button->isVisible());
  });
  connect(m_buttonShown, &QCheckBox::toggled, this, [this](bool shown) {
    if (const QListWidgetItem* item = m_commands->currentItem())
      setButtonShown(item->data(kCommandIdRole).toInt(), shown);
  });
  // Done after the connections, so that selecting the first category also fills the command list.
  m_commandCategories->setCurrentRow(0);
  return page;
}

QAction* CustomizeDialog::toolbarButtonOf(int commandId) const {
  // The other buttons are the frame's shared actions, whose menu items and shortcuts
  // would go with them; only the stand-in button of Open RFC is shown and hidden here.
  return commandId == res::ID_OPEN_RFC ? m_frame.openRfcButton() : nullptr;
}

void CustomizeDialog::setButtonShown(int commandId, bool shown) {
  // Commands without a switchable button give null here and are left alone.
  if (QAction* button = toolbarButtonOf(commandId)) button->setVisible(shown);
}

}  // namespace app
