#pragma once
// What a test does to a database tree pane as a user would: run one of its commands after
// the update pass, ask whether a command is enabled, and finish a label edit with a key.

#include "panes/DatabaseTreePane.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace qvtest {

inline void runPaneCommand(panes::DatabaseTreePane& pane, int commandId) {
  pane.UpdateCommandStates();
  pane.Action(commandId)->trigger();
}

inline bool paneCommandEnabled(panes::DatabaseTreePane& pane, int commandId) {
  pane.UpdateCommandStates();
  return pane.Action(commandId)->isEnabled();
}

// Types `text` into the open label editor and ends the edit with `key` (Return, Escape).
inline void finishLabelEdit(QLineEdit* editor, const QString& text, int key) {
  QVERIFY(editor != nullptr);
  editor->setText(text);
  QTest::keyClick(editor, Qt::Key(key));
  // The delegate commits and closes the editor through a queued call.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace qvtest
