#include "updater/DialogModes.h"

#include "framework/Headless.h"
#include "updater/CDoUpdate.h"
#include "updater/CUpdateConfig.h"
#include "updater/CUpdaterApp.h"
#include "updater/EndingSignals.h"
#include "updater/ExitStatus.h"
#include "updater/ModuleFolder.h"
#include "updater/widgets/CRollbackDlg.h"
#include "updater/widgets/CUpdaterDlg.h"

#include <cstdio>
#include <string>

int runUpdateDialog(CUpdaterApp& application, const updater::CommandLine&) {
  CDoUpdate::Instance().RemoveDownloadLeftovers();
  // The hidden dialog is never the last window: answering the prompt or a box must not end
  // the updater.
  QApplication::setQuitOnLastWindowClosed(false);
  CUpdaterDlg dialog(CDoUpdate::Instance(), CUpdateConfig::Instance(), updater::moduleFolder());
  dialog.SetWithoutDisplay(framework::runsWithoutDisplay());
  application.Channel().listen([&dialog](const std::string& message) { return dialog.OnInstanceMessage(message); });
  const updater::EndingSignals endings([&dialog](int signal) { dialog.OnEndingSignal(signal); });
  return QApplication::exec();
}

int runRollbackDialog(CUpdaterApp&, const updater::CommandLine&) {
  if (framework::runsWithoutDisplay()) {
    std::fputs("Updater: the rollback needs a window, and there is no display to show it on.\n", stderr);
    return updater::kExitNeedsDisplay;
  }
  CDoUpdate::Instance().RemoveDownloadLeftovers();
  CRollbackDlg dialog(updater::moduleFolder());
  // A signal closes the window (and a question open on it, unanswered) once a rollback
  // under way has ended: a rollback is never left half done.
  int endedBy = 0;
  const updater::EndingSignals endings([&dialog, &endedBy](int signal) {
    if (endedBy != 0) return;
    endedBy = signal;
    if (auto* question = qobject_cast<QDialog*>(QApplication::activeModalWidget()); question && question != &dialog)
      question->reject();
    dialog.reject();
  });
  dialog.exec();
  std::string reason = dialog.EndReason();
  if (endedBy != 0) reason += "Updater: ended by " + updater::EndingSignals::nameOf(endedBy) + ".\n";
  std::fputs(reason.c_str(), stderr);
  return endedBy != 0 ? updater::EndingSignals::exitStatusOf(endedBy) : dialog.ExitStatus();
}
