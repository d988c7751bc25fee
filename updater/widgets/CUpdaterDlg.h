#pragma once
// The update dialog of the first updater: starts hidden, checks on its timer, asks through
// the prompt when something is new, lists every file of the update with its progress,
// shows the products' change logs with their links, runs the update through the
// controller and goes idle again, to wait for the next check or to end the updater.
// A tray icon (only where the desktop has a tray) tells about new versions. The
// `showform` and `trayicon` settings decide when the window and the icon show; without a
// tray, viewing the updates from the prompt always shows the window.
//
// Threads: GUI thread only. The controller's workers reach the dialog through posted
// private messages; nothing here ever waits for a worker except Stop.

#include "framework/PrivateMessage.h"

#include <QDialog>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class CDoUpdate;
class CListCtrlX;
class CUpdateConfig;
class QProgressBar;
class QPushButton;
class QSystemTrayIcon;
class QTextBrowser;
class QTimer;
class QUrl;

class CUpdaterDlg : public QDialog {
  Q_OBJECT

 public:
  enum PrivateMessageId {
    kTrayNotify = 0x500,
    kExitRequest = 0x501,
    kCheckNow = 0x502,
    kItemProgress = 0x503,
    kUpdateFinished = 0x504,
    kUpdateStep = 0x505,
  };
  // The longest wait a timer can hold: Qt timers take int milliseconds.
  static constexpr qint64 kLongestTimerMs = 2147483647;

  // `moduleFolder`: the updater's folder (libabout.so lies there). Created hidden, with the
  // first check one second away.
  CUpdaterDlg(CDoUpdate& controller, const CUpdateConfig& config, std::filesystem::path moduleFolder,
              QWidget* parent = nullptr);
  ~CUpdaterDlg() override;

  // How the dialog ends the updater; by default QCoreApplication::exit(ExitStatus()).
  void SetEndHandler(std::function<void()> handler) { m_end = std::move(handler); }
  // Without a display nobody can see or answer the prompt: a check that finds updates then
  // names them on standard error and ends the updater (kExitNeedsDisplay) instead.
  void SetWithoutDisplay(bool withoutDisplay) { m_withoutDisplay = withoutDisplay; }
  // The updater's exit status once the dialog has ended (updater::ExitStatus): a check
  // that found nothing ends it with the controller's EmptyCheckStatus, an update of which
  // a file failed with kExitFailed, a stopped update with kExitCancelled, and updates left
  // uninstalled (do not prompt again, or the window closed before OK) with kExitDeclined.
  // Whatever ends the dialog is said on standard error, failed files by name.
  int ExitStatus() const { return m_exitStatus; }

  // Stop a running update (rolling back what this run replaced), then go idle. Escape,
  // the close box and Cancel all come here; the dialog stays.
  void reject() override;
  // Starts the update when nothing runs.
  void accept() override;

  // What a check, the link handler and a second updater do.
  void CheckForUpdates();
  void OnLinkClicked(const QUrl& url);
  // The message a second updater sent ("check", "exit"); the answer to send back.
  std::string OnInstanceMessage(const std::string& message);
  // A signal asked the updater to end (EndingSignals.h): a running update is stopped and
  // undone as by Cancel, the reason is said, and the status is the signal's (128 + its
  // number), whatever the updater did before. Later signals change nothing.
  void OnEndingSignal(int signal);

  // For tests and the program's hook.
  CListCtrlX* FileList() const { return m_fileList; }
  QProgressBar* TotalProgress() const { return m_totalProgress; }
  QTextBrowser* ChangeLog() const { return m_changeLog; }
  QPushButton* OkButton() const { return m_okButton; }
  QPushButton* CancelButton() const { return m_cancelButton; }
  QTimer* CheckTimer() const { return m_checkTimer; }
  bool IsTrayIconShown() const { return m_trayShown; }
  const QString& BalloonTitle() const { return m_balloonTitle; }
  const QString& BalloonText() const { return m_balloonText; }
  bool HasEnded() const { return m_ended; }
  // The change log as the dialog shows it: escaped text, line breaks kept, and addresses
  // of the allowed schemes made links.
  static QString ChangeLogHtml(const QString& log);

 protected:
  bool event(QEvent* event) override;

 private:
  void StartCheckTimer(qint64 milliseconds);
  void OnTimer();
  bool IsIdle() const;
  void InitFileListColumns();
  void FillFileList();
  void StartUpdate();
  void OnCancel();
  void EnterIdle();
  void EndDialog();
  void EndForMissingDisplay();
  // What the updater says, and its status, if it ends now (updater::ExitStatus).
  void NoteEnding(int status, const std::string& reason);
  void OnUpdateFinished();
  void ApplyShowFormPolicy(bool updating);
  void ApplyTrayIconPolicy(bool updating);
  void ShowTrayIcon(bool useNewVersionText);
  void DeleteTrayIcon();
  void ShowWhenHidden();
  void RegisterCallbacks();

  CDoUpdate& m_controller;
  const CUpdateConfig& m_config;
  std::filesystem::path m_moduleFolder;
  framework::PrivateMessageMap m_messages;
  std::function<void()> m_end;

  int m_totalFiles = 0;
  bool m_bHasUpdates = false;
  bool m_checking = false;
  bool m_inPrompt = false;
  bool m_ended = false;
  bool m_withoutDisplay = false;
  int m_exitStatus = 0;
  // What EndDialog says on standard error ("" for nothing).
  std::string m_endReason;
  bool m_trayShown = false;
  QString m_balloonTitle;
  QString m_balloonText;
  // The last percent posted per row, so only changes are posted (workers write it).
  std::unique_ptr<std::atomic<int>[]> m_postedPercent;

  CListCtrlX* m_fileList;
  QProgressBar* m_totalProgress;
  QTextBrowser* m_changeLog;
  QPushButton* m_okButton;
  QPushButton* m_cancelButton;
  QTimer* m_checkTimer;
  QSystemTrayIcon* m_tray = nullptr;
};
