#pragma once
// A rename a user starts on the selected node and leaves open: the label editor holds a new
// name and the focus, and Return was never pressed. For either pane's rig (its window
// `frame`, `run(command)` and `labelEditor()`).

#include <QLineEdit>
#include <QString>
#include <QTest>

namespace qvtest {

// Empty when the editor is open with `text` and has the focus; else what went wrong.
template <class Rig>
QString leaveARenameOpen(Rig& rig, int renameCommand, const QString& text) {
  rig.frame.activateWindow();
  if (!QTest::qWaitForWindowActive(&rig.frame)) return QStringLiteral("the pane's window is not active");
  rig.run(renameCommand);
  QLineEdit* editor = rig.labelEditor();
  if (!editor) return QStringLiteral("Rename opened no label editor");
  editor->setText(text);
  editor->setFocus();
  return editor->hasFocus() ? QString() : QStringLiteral("the label editor has not the focus");
}

}  // namespace qvtest
