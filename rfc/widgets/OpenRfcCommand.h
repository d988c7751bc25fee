#pragma once
// The Open RFC command: ask for a number, hand it to a new fetcher, and when the fetcher
// reports, open the file in a new RFC reader window or say that it cannot be found.
// The outcome may come from a download worker; it arrives here as a posted
// WM_OPEN_RFC_FILE event tagged with its request, so boxes and windows are only ever
// made on the GUI thread and the outcome of a replaced request is dropped.
//
// The main frame owns one command, routes res::ID_OPEN_RFC to it and destroys it before
// anything else of the frame: that cancels the request in flight, so no outcome reaches
// a destroyed frame. The command is the only receiver of WM_OPEN_RFC_FILE.
//
// While a download runs, the status bar of the window that asked says what is fetched
// from where, until the download ends (menu prompts show over it for a moment). When the application ends, downloads
// still running are cancelled and waited for (kExitWait at most) before the libraries they use are torn down.

#include "rfc/CRFCDownload.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace framework {
class DocumentTemplate;
}

namespace rfc {

class OpenRfcCommand : public QObject {
  Q_OBJECT

 public:
  // Asks the user for a number, offering the last one asked for (0 before the first);
  // nothing when cancelled.
  using NumberPrompt = std::function<std::optional<unsigned>(QWidget* parent, unsigned lastNumber)>;
  using FetcherFactory = std::function<std::unique_ptr<CRFCDownload>(unsigned number)>;
  using TemplateLookup = std::function<framework::DocumentTemplate*()>;

  static constexpr std::chrono::milliseconds kExitWait{2000};

  explicit OpenRfcCommand(TemplateLookup readerTemplate, NumberPrompt prompt = askRfcNumber,
                          FetcherFactory makeFetcher = configuredFetcher);
  ~OpenRfcCommand() override;

  // res::ID_OPEN_RFC: the number dialog (over `dialogParent`), then a new fetch. Cancel
  // leaves the previous request in place.
  virtual void OnOpenRfc(QWidget* dialogParent);
  // On the GUI thread: a reader for the file, or res::IDS_RFC_NOT_FOUND when there is none.
  virtual void OnOpenRfcFile(const QString& path);

  // The number dialog, run modally.
  static std::optional<unsigned> askRfcNumber(QWidget* parent, unsigned lastNumber);
  // A fetcher over the configured folders and mirrors.
  static std::unique_ptr<CRFCDownload> configuredFetcher(unsigned number);

 protected:
  bool event(QEvent* event) override;

 private:
  void showStatus(quint64 request, const QString& status);

  TemplateLookup m_readerTemplate;
  NumberPrompt m_prompt;
  FetcherFactory m_makeFetcher;
  quint64 m_request = 0;  // serial of the newest request
  unsigned m_lastNumber = 0;
  std::unique_ptr<CRFCDownload> m_pRfcDownload;
  QPointer<QMainWindow> m_statusWindow;  // shows the status of the newest request
};

}  // namespace rfc
