#include "app/OpenRfcCommand.h"

#include "app/CQuirevaultApp.h"

namespace app {

void OpenRfcCommand::run(CMainFrame&) {}

void OpenRfcCommand::openFile(const QString& path) {
  CQuirevaultApp* application = CQuirevaultApp::instance();
  if (application == nullptr || application->m_pRfcReaderTemplate == nullptr) return;
  application->m_pRfcReaderTemplate->openDocumentFile(path, true);
}

std::unique_ptr<OpenRfcCommand> makeOpenRfcCommand() { return std::make_unique<OpenRfcCommand>(); }

}  // namespace app
