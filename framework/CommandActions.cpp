/*
 * Links menu entries to command ids: an id travels as a property on its QAction, and menus are
 * built from resource items with actions that the caller's provider supplies.
 */
#include "framework/CommandActions.h"

#include "framework/Strings.h"

#include <QAction>
#include <QMenu>

namespace framework {

namespace {
constexpr const char* kCommandIdProperty = "qvCommandId";
}

// Gives 0 for a null action or one without the property, so 0 cannot stand for a real command.
int commandIdOf(const QAction* action) { return action != nullptr ? action->property(kCommandIdProperty).toInt() : 0; }

void setCommandId(QAction* action, int commandId) { action->setProperty(kCommandIdProperty, commandId); }

QAction* makeCommandAction(int commandId, QObject* parent) {
  auto* action = new QAction(parent);
  setCommandId(action, commandId);
  action->setText(toolTipOf(commandId));
  action->setStatusTip(statusTipOf(commandId));
  action->setToolTip(toolTipOf(commandId));
  return action;
}

// Calls itself for each popup. A command the provider returns null for is left out, and the item's
// text replaces the text the action had.
void fillMenu(QMenu& menu, const std::vector<res::MenuItem>& items, const ActionProvider& actions) {
  for (const res::MenuItem& item : items) {
    switch (item.kind) {
      case res::MenuItem::Kind::Separator:
        menu.addSeparator();
        break;
      case res::MenuItem::Kind::Popup: {
        QMenu* sub = menu.addMenu(QString::fromStdString(item.text));
        fillMenu(*sub, item.items, actions);
        break;
      }
      case res::MenuItem::Kind::Command: {
        QAction* action = actions(item.commandId);
        if (action == nullptr) break;
        action->setText(QString::fromStdString(item.text));
        menu.addAction(action);
        break;
      }
    }
  }
}

QString plainMenuText(const QString& text) {
  QString plain = text.section(QLatin1Char('\t'), 0, 0);
  // Doubled ampersands are parked as \x01 while the single mnemonic marks are removed: "&Save &&
  // Close", a tab and "Ctrl+S" become "Save & Close".
  plain.replace(QLatin1String("&&"), QLatin1String("\x01"));
  plain.remove(QLatin1Char('&'));
  plain.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return plain;
}

}  // namespace framework
