#pragma once
// The engine's message boxes. The engine has no windows: it hands each box to the
// presenter the program installs (message boxes on the GUI thread; a worker waits for
// the answer) or a test installs (a recorder). Without a presenter the text goes to
// stderr and the box answers its safe default (Ok, or No for a question).

#include <functional>
#include <string>

namespace updater {

enum class BoxButtons { Ok, YesNo };
enum class BoxIcon { Information, Warning, Error, Question };
enum class BoxAnswer { Ok, Yes, No };

struct BoxRequest {
  std::string text;
  BoxButtons buttons = BoxButtons::Ok;
  BoxIcon icon = BoxIcon::Warning;
  // Empty: the program's own title.
  std::string caption;
  // Shown as typed, never as markup (texts that come from a file list).
  bool plainText = false;
};

using BoxPresenter = std::function<BoxAnswer(const BoxRequest&)>;

// Installs the presenter (null removes it). Set before any worker starts.
void setBoxPresenter(BoxPresenter presenter);

// Shows a box through the presenter; callable from any thread.
BoxAnswer showBox(const BoxRequest& request);

}  // namespace updater
