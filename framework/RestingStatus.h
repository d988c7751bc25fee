#pragma once
// What a status bar shows when no prompt is shown in it: the idle text ("Ready"), or,
// while a task runs in the background, that task's status. A prompt (the status tip of
// a menu item or button under the mouse) shows over it for a moment; when the prompt
// goes, the bar comes back to the resting text, so the status of a running task is not
// lost to a passing menu. GUI thread only.
//
//   framework::RestingStatus::of(*statusBar()).setIdleText(tr("Ready"));
//   framework::RestingStatus::of(*bar).setActivity("Fetching rfc20.txt...");  // "" once done

#include <QObject>
#include <QString>

class QStatusBar;

namespace framework {

class RestingStatus : public QObject {
  Q_OBJECT

 public:
  // The one of `bar`, made on first use with no idle text; the bar owns it.
  static RestingStatus& of(QStatusBar& bar);

  void setIdleText(const QString& text);
  // The status of a running task, shown instead of the idle text; "" once it has ended.
  void setActivity(const QString& text);
  // The activity while there is one, else the idle text.
  QString restingText() const;

 private:
  explicit RestingStatus(QStatusBar& bar);
  // Shows the new resting text unless a prompt is showing (it comes back after it).
  void replaceRestingText(const QString& before);

  QStatusBar& m_bar;
  QString m_idle;
  QString m_activity;
};

}  // namespace framework
