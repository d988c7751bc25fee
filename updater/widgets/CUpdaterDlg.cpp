/*
 * Runs the updater's main window as a cycle of check, prompt, update and idle. A single-shot timer
 * starts CheckForUpdates, which asks the controller for products and opens CPromptDialog;
 * StartUpdate then hands the work to the controller. The controller's callbacks only post private
 * messages, and the handlers registered in the constructor change the widgets. The outcome is kept
 * as a status and a reason, which EndDialog writes to standard error before it calls m_end.
 * m_checking, m_inPrompt, m_ended and the controller's IsBusy keep one stage from starting inside
 * another.
 */
#include "updater/widgets/CUpdaterDlg.h"

#include "framework/MessageService.h"
#include "platform/DesktopServices.h"
#include "resources/UpdaterStrings.h"
#include "updater/CDoUpdate.h"
#include "updater/CUpdateConfig.h"
#include "updater/EndingSignals.h"
#include "updater/ExitStatus.h"
#include "updater/widgets/AboutLibrary.h"
#include "updater/widgets/CListCtrlX.h"
#include "updater/widgets/CPromptDialog.h"
#include "updater/widgets/UpdaterImages.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFirstCheckMs = 1000;
constexpr int kBalloonMs = 15000;

QString updaterText(int id) { return QString::fromStdString(updres::loadUpdaterString(id)); }
QString fromConfig(const std::string& text) { return QString::fromStdString(text); }

void showBox(int stringId, framework::MessageIcon icon) {
  framework::MessageRequest box;
  box.text = updaterText(stringId);
  box.icon = icon;
  box.caption = QStringLiteral("Updater");
  framework::MessageService::show(box);
}

}  // namespace

// The message handlers are registered before the timer is started. The m_end lambda reads
// m_exitStatus when it is called, not here, so it passes on the status recorded last.
CUpdaterDlg::CUpdaterDlg(CDoUpdate& controller, const CUpdateConfig& config, std::filesystem::path moduleFolder,
                         QWidget* parent)
    : QDialog(parent),
      m_controller(controller),
      m_config(config),
      m_moduleFolder(std::move(moduleFolder)),
      m_end([this] { QCoreApplication::exit(m_exitStatus); }) {
  setWindowIcon(updater::widgets::programIcon());
  setWindowTitle(fromConfig(m_config.GetCaption()));
  m_fileList = new CListCtrlX(this);
  m_totalProgress = new QProgressBar(this);
  m_totalProgress->setTextVisible(false);
  m_changeLog = new QTextBrowser(this);
  m_changeLog->setReadOnly(true);
  // A click must not make the browser load the address itself; OnLinkClicked decides what is
  // opened and hands it to the desktop.
  m_changeLog->setOpenLinks(false);
  m_okButton = new QPushButton(QStringLiteral("确定"), this);
  m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
  // Cancel is usable only during an update: StartUpdate enables it and EnterIdle disables it
  // again.
  m_cancelButton->setEnabled(false);

  auto* picture = new QLabel(this);
  picture->setPixmap(updater::widgets::programPixmap(48));
  auto* top = new QHBoxLayout;
  top->addWidget(picture, 0, Qt::AlignTop);
  top->addWidget(m_fileList, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_okButton);
  buttons->addWidget(m_cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 2);
  layout->addWidget(new QLabel(QStringLiteral("软件升级总进度："), this));
  layout->addWidget(m_totalProgress);
  layout->addWidget(m_changeLog, 1);
  layout->addLayout(buttons);
  resize(520, 460);
  InitFileListColumns();

  const QString about = updaterText(updres::IDS_ABOUT);
  if (!about.isEmpty()) {
    auto* action = new QAction(about, this);
    action->setData(updres::IDS_ABOUT);
    connect(action, &QAction::triggered, this, [this] { updater::widgets::showAboutFromLibrary(m_moduleFolder); });
    addAction(action);
    setContextMenuPolicy(Qt::ActionsContextMenu);
  }
  connect(m_okButton, &QPushButton::clicked, this, &CUpdaterDlg::accept);
  connect(m_cancelButton, &QPushButton::clicked, this, &CUpdaterDlg::reject);
  connect(m_changeLog, &QTextBrowser::anchorClicked, this, &CUpdaterDlg::OnLinkClicked);

  // Without a tray the dialog works without its icon.
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    m_tray = new QSystemTrayIcon(updater::widgets::programIcon(), this);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      framework::postPrivateMessage(this, kTrayNotify, static_cast<int>(reason));
    });
  }

  m_messages.on(kTrayNotify, [this](const framework::PrivateMessageEvent& message) {
    // Desktops with a StatusNotifierItem tray report every activation as Trigger.
    const auto reason = static_cast<QSystemTrayIcon::ActivationReason>(message.wParam().toInt());
    if ((reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger) && isHidden()) showNormal();
    return 1;
  });
  m_messages.on(kExitRequest, [this](const framework::PrivateMessageEvent&) {
    m_ended = true;  // no idle step may ask to end again
    OnCancel();
    EndDialog();
    return 1;
  });
  // Restarting the timer at 1 ms replaces a longer wait still pending, and OnTimer tests IsIdle
  // once more when it fires.
  m_messages.on(kCheckNow, [this](const framework::PrivateMessageEvent&) {
    // A check under the prompt or a running update would rebuild the products they use.
    if (IsIdle()) StartCheckTimer(1);
    return 1;
  });
  // wParam carries the row and lParam the percent, in the order in which RegisterCallbacks posts
  // them.
  m_messages.on(kItemProgress, [this](const framework::PrivateMessageEvent& message) {
    m_fileList->SetItemProgress(message.wParam().toInt(), CListCtrlX::kProgressColumn,
                                static_cast<int>(message.lParam()));
    return 1;
  });
  m_messages.on(kUpdateStep, [this](const framework::PrivateMessageEvent&) {
    m_totalProgress->setValue(std::min(m_totalProgress->value() + 1, m_totalProgress->maximum()));
    return 1;
  });
  m_messages.on(kUpdateFinished, [this](const framework::PrivateMessageEvent&) {
    OnUpdateFinished();
    return 1;
  });

  ApplyTrayIconPolicy(false);
  m_checkTimer = new QTimer(this);
  m_checkTimer->setSingleShot(true);
  connect(m_checkTimer, &QTimer::timeout, this, &CUpdaterDlg::OnTimer);
  StartCheckTimer(kFirstCheckMs);
}

// The callbacks capture `this`, so a running update is stopped first and they are cleared
// afterwards; one called later would post to a destroyed dialog.
CUpdaterDlg::~CUpdaterDlg() {
  if (m_controller.IsBusy()) m_controller.Stop();
  m_controller.SetItemProgressCallback(nullptr);
  m_controller.SetStepCallback(nullptr);
  m_controller.SetFinishedCallback(nullptr);
  DeleteTrayIcon();
}

// An event for which dispatch returns true is finished here; QDialog handles the others.
bool CUpdaterDlg::event(QEvent* event) { return m_messages.dispatch(event) || QDialog::event(event); }

// The parameter has 64 bits because callers multiply seconds by 1000: 30 days are 2,592,000
// seconds, and the resulting 2,592,000,000 ms do not fit a 32-bit int. The clamp has to come
// before the cast.
void CUpdaterDlg::StartCheckTimer(qint64 milliseconds) {
  // A negative or wrapped interval would never fire while the timer still looks active.
  m_checkTimer->start(static_cast<int>(std::clamp<qint64>(milliseconds, 0, kLongestTimerMs)));
}

// IsBusy alone would not do: messages can still be handled during a check and while the prompt
// runs its own event loop, and the flags cover those stages.
bool CUpdaterDlg::IsIdle() const { return !m_checking && !m_inPrompt && !m_ended && !m_controller.IsBusy(); }

void CUpdaterDlg::OnTimer() {
  if (!IsIdle()) return;  // going idle starts the timer again
  CheckForUpdates();
}

void CUpdaterDlg::CheckForUpdates() {
  m_checkTimer->stop();
  m_checking = true;
  m_bHasUpdates = m_controller.LoadSoftwareList();
  m_checking = false;
  if (m_ended) return;  // "exit" arrived during the check
  if (!m_bHasUpdates) {
    // An interval of 600 seconds leads to the next check after 600,000 ms. Without an interval an
    // empty check ends the updater, with the status and report the controller gives.
    if (m_config.GetInterval() > 0) {
      StartCheckTimer(qint64{m_config.GetInterval()} * 1000);
    } else {
      NoteEnding(m_controller.EmptyCheckStatus(), m_controller.LastCheckReport());
      OnCancel();
      EndDialog();
    }
    return;
  }
  // Tested only once updates are known, so a check that finds none repeats or ends the same way
  // with or without a display.
  if (m_withoutDisplay) {
    EndForMissingDisplay();
    return;
  }
  int result = 0;
  {
    // The block destroys the prompt before the main window is shown or an update starts.
    CPromptDialog prompt(m_controller, m_moduleFolder, this);
    m_inPrompt = true;
    result = prompt.exec();
    m_inPrompt = false;
  }
  // An exit request may have been handled inside exec(); whatever the prompt returned must then
  // start nothing.
  if (m_ended) return;
  if (result == CPromptDialog::kViewAll || result == CPromptDialog::kOneProduct) {
    // The icon is shown here whatever the tray policy says; ApplyTrayIconPolicy takes over when an
    // update starts or the dialog goes idle.
    ShowTrayIcon(true);
    // Kept out of sight, the dialog is reached through its tray icon; without a tray the
    // user who asked to see the updates would have no way to them. A forced run starts at
    // once and follows the form policy instead.
    const bool unreachable = !m_tray && !m_config.GetForce();
    if (isHidden() && (m_config.GetShowForm() != "none" || unreachable)) ShowWhenHidden();
    // Has to run before StartUpdate, which takes the progress range and the size of the per-row
    // array from m_totalFiles.
    FillFileList();
    if (m_config.GetForce()) StartUpdate();
  } else if (result == CPromptDialog::kDontPrompt) {
    NoteEnding(updater::kExitDeclined, "Updater: updates are available; none was installed (do not prompt again).\n");
    OnCancel();
    EndDialog();
  }
}

void CUpdaterDlg::InitFileListColumns() {
  m_fileList->DeleteAllRows();
  m_fileList->setColumnCount(3);
  m_fileList->setHeaderLabels({updaterText(updres::IDS_FILE_NAME), updaterText(updres::IDS_FILE_SIZE),
                               updaterText(updres::IDS_DOWNLOAD_PROGRESS)});
  m_fileList->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  m_fileList->setColumnWidth(0, 160);
  m_fileList->setColumnWidth(1, 90);
  m_fileList->setColumnWidth(2, 100);
  // kProgressColumn serves twice: as the index of the third column and as the type that draws a
  // bar.
  m_fileList->SetColumnType(CListCtrlX::kProgressColumn, CListCtrlX::kProgressColumn);
}

void CUpdaterDlg::FillFileList() {
  InitFileListColumns();
  m_totalFiles = 0;
  for (const auto& product : m_controller.GetItems()) {
    for (const auto& entry : product->GetEntries()) {
      auto* row = new QTreeWidgetItem(m_fileList, QStringList{QString::fromStdString(entry->name),
                                                              QString::number(static_cast<qlonglong>(entry->size))});
      row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
      // Rows are numbered across all products: with products of 2 and 3 files, the second one's
      // files get rows 2, 3 and 4. The number matches the place in the list only while rows are
      // appended in this order and not sorted.
      entry->listRow = m_totalFiles++;
      m_fileList->SetItemProgress(entry->listRow, CListCtrlX::kProgressColumn, 0);
    }
  }
  m_changeLog->setHtml(ChangeLogHtml(QString::fromStdString(m_controller.GetChangeLog())));
}

void CUpdaterDlg::StartUpdate() {
  // After a finished run the products are gone: OK then starts nothing.
  if (!m_bHasUpdates || m_controller.GetItems().empty() || m_controller.IsBusy()) return;
  // A range of 0 to 0 would turn the bar into a busy indicator, hence a maximum of at least 1.
  m_totalProgress->setRange(0, std::max(1, m_totalFiles));
  m_totalProgress->setValue(0);
  ApplyShowFormPolicy(true);
  ApplyTrayIconPolicy(true);
  // The callbacks must be in place before UpdateAll, or early reports would be lost. A run that
  // finishes at once is no problem for the button states set below: its message is posted, so
  // EnterIdle sets them back afterwards.
  RegisterCallbacks();
  m_controller.UpdateAll();
  m_okButton->setEnabled(false);
  m_cancelButton->setEnabled(true);
}

void CUpdaterDlg::RegisterCallbacks() {
  // Each run gets a new array that fits the current list. Replacing it frees the old one, which is
  // possible only because StartUpdate returns early while the controller is busy.
  m_postedPercent = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(std::max(1, m_totalFiles)));
  // Counting from 0, reports of 0, 0, 1, 1, 2 for a row post only 1 and 2.
  for (int row = 0; row < m_totalFiles; ++row) m_postedPercent[static_cast<std::size_t>(row)] = 0;
  // Captured by value, so the workers check the bound without reading m_totalFiles, which belongs
  // to the GUI thread.
  const int rows = m_totalFiles;
  m_controller.SetItemProgressCallback([this, rows](int row, int percent) {
    // Workers report every block; only a changed percent is worth an event.
    if (row < 0 || row >= rows || m_postedPercent[static_cast<std::size_t>(row)].exchange(percent) == percent) return;
    framework::postPrivateMessage(this, kItemProgress, row, percent);
  });
  m_controller.SetStepCallback([this] { framework::postPrivateMessage(this, kUpdateStep); });
  m_controller.SetFinishedCallback([this] { framework::postPrivateMessage(this, kUpdateFinished); });
}

// QDialog::accept is not called: OK starts an update and the dialog stays open.
void CUpdaterDlg::accept() {
  if (!m_controller.IsBusy()) StartUpdate();
}

// The ending is noted before OnCancel, because after the stop IsBusy could no longer tell the two
// cases apart. QDialog::reject is not called; EnterIdle decides whether the window hides, waits
// for the next check or asks for the end.
void CUpdaterDlg::reject() {
  if (m_controller.IsBusy()) {
    NoteEnding(updater::kExitCancelled, "Updater: the update was cancelled; the files it had replaced were put back.\n");
  } else if (!m_controller.GetItems().empty()) {
    // The products of a finished run are gone: only updates never started are left here.
    NoteEnding(updater::kExitDeclined, "Updater: updates are available; none was installed (the window was closed).\n");
  }
  OnCancel();
}

void CUpdaterDlg::NoteEnding(int status, const std::string& reason) {
  // A file that failed fails the updater, even when a later run of this one succeeds or is
  // stopped: that status stays, and what followed is said after its reason.
  if (m_exitStatus == updater::kExitFailed && status != updater::kExitFailed) {
    m_endReason += reason;
    return;
  }
  // Otherwise the latest ending counts: declined and then done leaves done, and a second failure
  // replaces the reason of the first.
  m_exitStatus = status;
  m_endReason = reason;
}

// With no update running only the return to idle is left, so the ways out can call this without
// testing first.
void CUpdaterDlg::OnCancel() {
  if (m_controller.IsBusy()) {
    m_controller.Stop();
    m_totalProgress->setValue(0);
  }
  EnterIdle();
}

void CUpdaterDlg::OnUpdateFinished() {
  if (!m_controller.AllSucceeded()) {
    // Noted before the box opens, since an exit request handled by the box's event loop writes out
    // the reason recorded so far.
    NoteEnding(updater::kExitFailed,
               "Updater: the update ended, and these files could not be installed; the others are in place:\n" +
                   m_controller.LastRunFailures());
    showBox(updres::IDS_SOME_ITEMS_FAILED, framework::MessageIcon::Warning);
  } else {
    NoteEnding(updater::kExitDone, "Updater: the update is done.\n");
    // Success stays silent while the window is hidden; the failure above is announced either way.
    if (isVisible()) showBox(updres::IDS_UPDATE_COMPLETED, framework::MessageIcon::Information);
  }
  EnterIdle();
}

void CUpdaterDlg::EnterIdle() {
  const std::string showForm = m_config.GetShowForm();
  if (showForm == "none" || showForm == "updating") {
    hide();
  } else {
    ShowWhenHidden();
  }
  ApplyTrayIconPolicy(false);
  m_okButton->setEnabled(true);
  m_cancelButton->setEnabled(false);
  // Once the end has begun, neither a new timer nor another exit request may follow.
  if (m_ended) return;
  if (m_config.GetInterval() > 0) {
    StartCheckTimer(qint64{m_config.GetInterval()} * 1000);
  } else {
    // Posted rather than called, so that callers such as reject and OnUpdateFinished return before
    // the dialog ends.
    framework::postPrivateMessage(this, kExitRequest);
  }
}

void CUpdaterDlg::EndDialog() {
  // Said whether or not standard error is a terminal: a script or a log learns it too.
  if (m_endReason.empty()) m_endReason = "Updater: the update window was closed before a check; nothing was updated.\n";
  std::fputs(m_endReason.c_str(), stderr);
  m_endReason.clear();
  m_ended = true;
  m_checkTimer->stop();
  // done() closes only this dialog; m_end, as the constructor sets it, leaves the application's
  // event loop with m_exitStatus.
  done(QDialog::Rejected);
  if (m_end) m_end();
}

void CUpdaterDlg::EndForMissingDisplay() {
  std::string names;
  for (const auto& product : m_controller.GetItems()) names += (names.empty() ? "" : ", ") + product->GetName();
  NoteEnding(updater::kExitNeedsDisplay,
             "Updater: updates are available for " + names +
                 ", but there is no display to show them on. Start the updater on a desktop to install them.\n");
  EndDialog();
}

void CUpdaterDlg::ShowWhenHidden() {
  if (!isHidden()) return;
  show();
  raise();
  activateWindow();
}

// "none" hides the window in both states, "updating" shows it only during a run, and any other
// value shows it.
void CUpdaterDlg::ApplyShowFormPolicy(bool updating) {
  const std::string showForm = m_config.GetShowForm();
  if (showForm == "none" || (showForm == "updating" && !updating)) {
    hide();
  } else {
    ShowWhenHidden();
  }
}

// "none" hides the icon, and "updating" shows it during a run and hides it otherwise. Any other
// value changes nothing, so an icon shown by CheckForUpdates stays.
void CUpdaterDlg::ApplyTrayIconPolicy(bool updating) {
  const std::string policy = m_config.GetTrayIcon();
  if (policy == "none" || (policy == "updating" && !updating)) {
    DeleteTrayIcon();
  } else if (policy == "updating") {
    ShowTrayIcon(false);
  }
}

void CUpdaterDlg::ShowTrayIcon(bool useNewVersionText) {
  m_trayShown = true;
  m_balloonTitle = fromConfig(m_config.GetTrayIconTitle()).left(63);
  m_balloonText =
      (useNewVersionText ? updaterText(updres::IDS_NEW_VERSION_BALLOON) : fromConfig(m_config.GetTrayIconInfo()))
          .left(255);
  // The flag and the balloon texts above are set even without a tray; only the display is skipped.
  if (!m_tray) return;
  m_tray->hide();
  m_tray->setToolTip(fromConfig(m_config.GetCaption()).left(127));
  m_tray->show();
  m_tray->showMessage(m_balloonTitle, m_balloonText, QSystemTrayIcon::Information, kBalloonMs);
}

void CUpdaterDlg::DeleteTrayIcon() {
  m_trayShown = false;
  if (m_tray) m_tray->hide();
}

void CUpdaterDlg::OnLinkClicked(const QUrl& url) {
  // Links come from the change log, so a scheme outside this list, such as file, is ignored
  // without a message.
  static const QStringList kAllowed{"http", "https", "ftp", "mailto"};
  if (!kAllowed.contains(url.scheme().toLower())) return;
  std::error_code ec;
  platform::openWithDesktop(url.toString(QUrl::FullyEncoded).toStdString(), ec);
}

// The return value is the answer to the sender: "exit" once the ending has begun, and an empty
// string for anything else, "check" included.
std::string CUpdaterDlg::OnInstanceMessage(const std::string& message) {
  if (message == "check") {
    framework::postPrivateMessage(this, kCheckNow);
  } else if (message == "exit") {
    // The sender waits for the answer: the running update is stopped (and rolled back) first.
    if (m_controller.IsBusy()) {
      NoteEnding(updater::kExitCancelled,
                 "Updater: asked to exit by another updater; the running update was stopped and undone.\n");
    } else {
      // What the updater did before is said first; the status stays that of it.
      m_endReason += "Updater: asked to exit by another updater.\n";
    }
    // Set before OnCancel, so that EnterIdle posts no request of its own. The one posted below is
    // handled after the answer has been returned.
    m_ended = true;
    OnCancel();
    framework::postPrivateMessage(this, kExitRequest);
    return "exit";
  }
  return "";
}

void CUpdaterDlg::OnEndingSignal(int signal) {
  // The first ending stands: a signal that arrives later changes neither the reason nor the
  // status.
  if (m_ended) return;
  const std::string name = updater::EndingSignals::nameOf(signal);
  // What the updater did before is said first; the status is the signal's, as a shell
  // reports a program the signal ended.
  m_endReason += m_controller.IsBusy() ? "Updater: ended by " + name + "; the running update was stopped and undone.\n"
                                       : "Updater: ended by " + name + ".\n";
  // Set directly and not through NoteEnding, so the signal's status replaces even kExitFailed.
  m_exitStatus = updater::EndingSignals::exitStatusOf(signal);
  m_ended = true;
  // Nobody may be there to answer a box a worker waits on: it is closed unanswered, so
  // that the stop below does not wait for it.
  if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()); box != nullptr && box != this)
    box->reject();
  OnCancel();
  framework::postPrivateMessage(this, kExitRequest);
}

// Addresses are looked for in the raw log and each piece is escaped on its own. In escaped text a
// match would run on past a quote or an angle bracket, because their entities contain none of the
// characters that end an address.
QString CUpdaterDlg::ChangeLogHtml(const QString& log) {
  static const QRegularExpression kAddress(QStringLiteral(R"((?:https?://|ftp://|mailto:)[^\s<>"]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
  QString text = log;
  text.replace("\r\n", "\n");
  QString html;
  // Marks the first character not yet copied. With an address at 3 to 11 in a text of 14
  // characters, the loop copies 0 to 3 and links 3 to 11, and the line after it adds the last 3.
  qsizetype done = 0;
  for (auto it = kAddress.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    html += text.mid(done, match.capturedStart() - done).toHtmlEscaped();
    const QString address = match.captured().toHtmlEscaped();
    html += QStringLiteral("<a href=\"%1\">%1</a>").arg(address);
    done = match.capturedEnd();
  }
  html += text.mid(done).toHtmlEscaped();
  // Done last, so the break tags are not escaped. The pattern excludes white space, so no link
  // target contains a line end that this could split.
  html.replace("\n", "<br>");
  return html;
}
