#include "rfc/widgets/OpenRfcCommand.h"

#include "framework/DocumentTemplate.h"
#include "framework/MessageService.h"
#include "framework/PrivateMessage.h"
#include "framework/RestingStatus.h"
#include "framework/Strings.h"
#include "resources/ResourceIds.h"
#include "rfc/widgets/CInputRFCNumDlg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStatusBar>

#include <mutex>

namespace rfc {

namespace {

// Runs from the application object's destructor: after the windows, before the
// process's static teardown (which a running download worker would race).
void cancelDownloadsAtExit() { CRFCDownload::CancelAllAndWait(OpenRfcCommand::kExitWait); }

}  // namespace

OpenRfcCommand::OpenRfcCommand(TemplateLookup readerTemplate, NumberPrompt prompt, FetcherFactory makeFetcher)
    : m_readerTemplate(std::move(readerTemplate)), m_prompt(std::move(prompt)), m_makeFetcher(std::move(makeFetcher)) {
  static std::once_flag registered;
  std::call_once(registered, [] { qAddPostRoutine(cancelDownloadsAtExit); });
}

OpenRfcCommand::~OpenRfcCommand() {
  // Destroying the fetcher first guarantees that its slot never runs again.
  m_pRfcDownload.reset();
}

std::optional<unsigned> OpenRfcCommand::askRfcNumber(QWidget* parent, unsigned lastNumber) {
  CInputRFCNumDlg dialog(parent, lastNumber);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.number();
}

std::unique_ptr<CRFCDownload> OpenRfcCommand::configuredFetcher(unsigned number) {
  return std::make_unique<CRFCDownload>(number);
}

void OpenRfcCommand::OnOpenRfc(QWidget* dialogParent) {
  const std::optional<unsigned> number = m_prompt(dialogParent, m_lastNumber);
  if (!number) return;
  m_lastNumber = *number;
  m_pRfcDownload.reset();
  showStatus(m_request, QString());  // the replaced request's status goes with it
  const quint64 request = ++m_request;
  m_statusWindow = dialogParent != nullptr ? qobject_cast<QMainWindow*>(dialogParent->window()) : nullptr;
  m_pRfcDownload = m_makeFetcher(*number);
  m_pRfcDownload->SetStatusSlot([receiver = this, request](const std::string& status) {
    QMetaObject::invokeMethod(
        receiver, [receiver, request, text = QString::fromStdString(status)] { receiver->showStatus(request, text); },
        Qt::QueuedConnection);
  });
  // May run on a download worker: it only posts the outcome and never waits.
  m_pRfcDownload->Fetch([receiver = this, request](const std::string& path) {
    framework::postPrivateMessage(receiver, res::WM_OPEN_RFC_FILE, QString::fromStdString(path),
                                  static_cast<qintptr>(request));
  });
}

bool OpenRfcCommand::event(QEvent* event) {
  if (event->type() != static_cast<QEvent::Type>(res::WM_OPEN_RFC_FILE)) return QObject::event(event);
  const auto* message = static_cast<const framework::PrivateMessageEvent*>(event);
  // The outcome of a replaced request is not reported.
  if (static_cast<quint64>(message->lParam()) == m_request) OnOpenRfcFile(message->wParam().toString());
  return true;
}

void OpenRfcCommand::showStatus(quint64 request, const QString& status) {
  if (request != m_request || m_statusWindow == nullptr) return;
  // It stays while menus are opened and their prompts come and go.
  framework::RestingStatus::of(*m_statusWindow->statusBar()).setActivity(status);
}

void OpenRfcCommand::OnOpenRfcFile(const QString& path) {
  if (path.isEmpty() || !QFileInfo::exists(path)) {
    // The second line says where the file was looked for, so the user knows where to put it.
    QString text = framework::loadString(res::IDS_RFC_NOT_FOUND);
    if (m_pRfcDownload != nullptr) text += QLatin1Char('\n') + QString::fromStdString(m_pRfcDownload->WhereLooked());
    framework::MessageService::show(text, QMessageBox::Ok, framework::MessageIcon::Error);
    return;
  }
  if (framework::DocumentTemplate* reader = m_readerTemplate ? m_readerTemplate() : nullptr)
    reader->openDocumentFile(path, true);
}

}  // namespace rfc
