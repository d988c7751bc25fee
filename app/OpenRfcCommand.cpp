/*
 * Adapts the RFC module's command to the interface the main frame uses, forwarding both calls to
 * it.
 */
#include "app/OpenRfcCommand.h"

#include "app/CMainFrame.h"
#include "app/CQuirevaultApp.h"
#include "rfc/widgets/OpenRfcCommand.h"

namespace app {

namespace {

class FetchingOpenRfcCommand : public OpenRfcCommand {
 public:
  void run(CMainFrame& frame) override { m_command.OnOpenRfc(&frame); }
  void openFile(const QString& path) override { m_command.OnOpenRfcFile(path); }

 private:
  static framework::DocumentTemplate* readerTemplate() {
    CQuirevaultApp* application = CQuirevaultApp::instance();
    return application != nullptr ? application->m_pRfcReaderTemplate : nullptr;
  }

  // Takes a function instead of a template pointer, so this object can be built before the
  // application has its reader template.
  rfc::OpenRfcCommand m_command{&FetchingOpenRfcCommand::readerTemplate};
};

}  // namespace

std::unique_ptr<OpenRfcCommand> makeOpenRfcCommand() { return std::make_unique<FetchingOpenRfcCommand>(); }

}  // namespace app
