#pragma once
// One running instance of a program, and short text messages to it from later ones.
//
// The first instance is the process that holds the lock file "<folder>/<name>.lock"
// (a crashed holder's lock is taken over; a live holder's never is). While it holds the
// lock it may listen on the local socket "<folder>/<name>", which only the same user can
// reach; a later process sends it one line ("exit", "check") and may wait for its answer.
// The folder is the user's runtime folder ($XDG_RUNTIME_DIR, mode 0700), settable for tests.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// The folder of lock files and sockets; set a folder for tests (empty: the default).
std::filesystem::path instanceFolder();
void setInstanceFolder(const std::filesystem::path& folder);

enum class InstanceSendResult {
  NoListener,  // nobody listens under that name
  Sent,        // delivered; no answer was awaited
  Answered,    // delivered, and the listener answered with a line
  NoAnswer     // delivered, but the listener closed the connection or let the time run out
               // without an answer
};

class InstanceChannel {
 public:
  // Takes the lock at once when it is free (never waits for it).
  explicit InstanceChannel(std::string name);
  ~InstanceChannel();
  InstanceChannel(const InstanceChannel&) = delete;
  InstanceChannel& operator=(const InstanceChannel&) = delete;

  // Whether this process holds the lock.
  bool isFirst() const;

  // Handles one received message and gives the text to answer ("" answers nothing).
  using Handler = std::function<std::string(const std::string& message)>;
  // Listens until destroyed (the first instance only: false otherwise, or when the
  // socket cannot be made). The handler runs on the calling thread's Qt event loop, one
  // message at a time; it may run a nested event loop.
  bool listen(Handler handler);

  // Sends one line to the listener under `name` and, with waitForAnswer, waits until it
  // answers, closes the connection, or `answerLimit` has passed. Needs no event loop.
  static InstanceSendResult send(const std::string& name, const std::string& message, bool waitForAnswer,
                                 std::string* answer = nullptr,
                                 std::chrono::milliseconds answerLimit = std::chrono::minutes(10));

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace platform
