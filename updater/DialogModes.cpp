#include "updater/DialogModes.h"

#include "framework/Headless.h"
#include "updater/CDoUpdate.h"
#include "updater/CUpdateConfig.h"
#include "updater/CUpdaterApp.h"
#include "updater/ExitStatus.h"
#include "updater/ModuleFolder.h"
#include "updater/widgets/CRollbackDlg.h"
#include "updater/widgets/CUpdaterDlg.h"

#include <cstdio>

int runUpdateDialog(CUpdaterApp& application, const updater::CommandLine&) {
  CDoUpdate::Instance().RemoveDownloadLeftovers();
  // The hidden dialog is never the last window: answering the prompt or a box must not end
  // the updater.
  QApplication::setQuitOnLastWindowClosed(false);
  CUpdaterDlg dialog(CDoUpdate::Instance(), CUpdateConfig::Instance(), updater::moduleFolder());
  dialog.SetWithoutDisplay(framework::runsWithoutDisplay());
  application.Channel().listen([&dialog](const std::string& message) { return dialog.OnInstanceMessage(message); });
  return QApplication::exec();
}

int runRollbackDialog(CUpdaterApp&, const updater::CommandLine&) {
  if (framework::runsWithoutDisplay()) {
    std::fputs("Updater: the rollback needs a window, and there is no display to show it on.\n", stderr);
    return updater::kExitNeedsDisplay;
  }
  CDoUpdate::Instance().RemoveDownloadLeftovers();
  CRollbackDlg dialog(updater::moduleFolder());
  dialog.exec();
  std::fputs(dialog.EndReason().c_str(), stderr);
  return dialog.ExitStatus();
}
