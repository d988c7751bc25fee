#pragma once
// How the engine asks the user something: a box with a text, buttons and an icon. The
// engine runs on worker threads and has no windows, so the program hands it an
// implementation that shows the box on the GUI thread and waits for the answer; tests
// hand it a recorder. A null pointer wherever one is taken means "show nothing".

#include <string>

namespace updater {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Error, Warning, Information, Question };
enum class MessageAnswer { Ok, Yes, No };

struct UserMessage {
  std::string text;  // UTF-8
  MessageButtons buttons = MessageButtons::Ok;
  MessageIcon icon = MessageIcon::Error;
  // Shown as it stands, never as markup (texts that come from a file list).
  bool plainText = false;
};

class UserMessages {
 public:
  virtual ~UserMessages() = default;
  // Shows the box and returns once it is closed. Callable from any thread.
  virtual MessageAnswer show(const UserMessage& message) = 0;
};

// Shows the message when there is someone to show it to.
inline void tell(UserMessages* messages, const UserMessage& message) {
  if (messages != nullptr) messages->show(message);
}

}  // namespace updater
