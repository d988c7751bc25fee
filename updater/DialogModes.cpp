#include "updater/DialogModes.h"

#include "updater/CDoUpdate.h"
#include "updater/CUpdateConfig.h"
#include "updater/CUpdaterApp.h"
#include "updater/ModuleFolder.h"
#include "updater/widgets/CRollbackDlg.h"
#include "updater/widgets/CUpdaterDlg.h"

int runUpdateDialog(CUpdaterApp& application, const updater::CommandLine&) {
  // The hidden dialog is never the last window: answering the prompt or a box must not end
  // the updater.
  QApplication::setQuitOnLastWindowClosed(false);
  CUpdaterDlg dialog(CDoUpdate::Instance(), CUpdateConfig::Instance(), updater::moduleFolder());
  application.Channel().listen([&dialog](const std::string& message) { return dialog.OnInstanceMessage(message); });
  return QApplication::exec();
}

int runRollbackDialog(CUpdaterApp&, const updater::CommandLine&) {
  CRollbackDlg dialog(updater::moduleFolder());
  dialog.exec();
  return 0;
}
