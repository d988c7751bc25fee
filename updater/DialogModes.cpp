#include "updater/DialogModes.h"

#include "updater/CUpdaterApp.h"
#include "updater/ModuleFolder.h"
#include "updater/widgets/CRollbackDlg.h"

int runRollbackDialog(CUpdaterApp&, const updater::CommandLine&) {
  CRollbackDlg dialog(updater::moduleFolder());
  dialog.exec();
  return 0;
}
