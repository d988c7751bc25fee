#include "panes/PaneAccelerators.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>

namespace panes {

PaneAccelerators::PaneAccelerators(QObject* watched, std::vector<res::Accelerator> table, Hooks hooks)
    : QObject(watched), m_table(std::move(table)), m_hooks(std::move(hooks)) {
  watched->installEventFilter(this);
}

QAction* PaneAccelerators::actionFor(const QKeyEvent* event) const {
  const QKeySequence keys(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
  for (const res::Accelerator& accelerator : m_table)
    if (QKeySequence(QString::fromStdString(accelerator.keys)) == keys) return m_hooks.action(accelerator.commandId);
  return nullptr;
}

bool PaneAccelerators::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
    return QObject::eventFilter(watched, event);
  // An open label editor takes the keys it uses (Del among them) before they reach the
  // tree; those it has no use for (Ctrl+N) travel up to the tree and run the command.
  QAction* action = actionFor(static_cast<QKeyEvent*>(event));
  if (!action) return false;
  if (event->type() == QEvent::ShortcutOverride) {
    // Claimed here, the key is delivered as a key press instead of as a shortcut.
    event->accept();
    return true;
  }
  m_hooks.updateStates();
  if (action->isEnabled()) action->trigger();
  return true;
}

}  // namespace panes
