#pragma once
// The main frame's Open RFC command (32771, Ctrl+Alt+R) and the hand-over of a fetched
// file (WM_OPEN_RFC_FILE, posted to the frame with the path as wParam). The frame owns
// one command object and deletes it before anything else of the frame goes.

#include <QString>

#include <memory>

class CMainFrame;

namespace app {

class OpenRfcCommand {
 public:
  virtual ~OpenRfcCommand() = default;
  // Asks for a number and starts the fetch.
  virtual void run(CMainFrame& frame) = 0;
  // Opens a fetched file in a new RFC reader window (on the GUI thread).
  virtual void openFile(const QString& path) = 0;
};

// The command built into the program: the number dialog, the fetcher and the reader.
std::unique_ptr<OpenRfcCommand> makeOpenRfcCommand();

}  // namespace app
