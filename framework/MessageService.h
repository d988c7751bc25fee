#pragma once
// Every message box of the program goes through here. A box always runs on the GUI
// thread: show() called on another thread waits for the GUI thread's answer, post()
// queues the box and returns at once. Tests script the answers with ScriptedMessages,
// and a run without a display (offscreen platform) never waits on a box: it takes the
// default button.
//
//   MessageService::show(loadString(res::IDS_RFC_NOT_FOUND), QMessageBox::Ok, MessageIcon::Error);

#include <QMessageBox>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace framework {

enum class MessageIcon { Default, None, Information, Warning, Error, Question };

struct MessageRequest {
  QString text;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  // Default: a question mark for Yes/No boxes, an exclamation mark otherwise.
  MessageIcon icon = MessageIcon::Default;
  // NoButton: the first of the buttons (Ok, Yes, ...).
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  // Empty: the product title.
  QString caption;
  // Plain text unless a caller builds markup on purpose: a text that holds a title or a file
  // list's words is never read as markup. Long plain texts get break points so they wrap.
  Qt::TextFormat textFormat = Qt::PlainText;
};

class MessageService {
 public:
  static QMessageBox::StandardButton show(const MessageRequest& request);
  static QMessageBox::StandardButton show(const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                          MessageIcon icon = MessageIcon::Default,
                                          QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
  // The text is the string-table entry `stringId`.
  static QMessageBox::StandardButton showString(int stringId, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                MessageIcon icon = MessageIcon::Default,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
  // Shows the box later on the GUI thread; callable from any thread; the answer is dropped.
  static void post(const MessageRequest& request);

  // The button a box answers with when nobody can answer it.
  static QMessageBox::StandardButton defaultAnswer(const MessageRequest& request);

  // The box a request shows, not yet shown. A text wraps within the box, long words
  // (a path, a long title) included, so the box stays on the screen.
  static std::unique_ptr<QMessageBox> makeBox(const MessageRequest& request, QWidget* parent = nullptr);
};

// While one exists, no box is shown: each request is recorded and answered from the
// queue (the box's default button when the queue is empty). For tests.
class ScriptedMessages {
 public:
  ScriptedMessages();
  ~ScriptedMessages();
  ScriptedMessages(const ScriptedMessages&) = delete;
  ScriptedMessages& operator=(const ScriptedMessages&) = delete;

  void answer(QMessageBox::StandardButton button) { m_answers.push_back(button); }
  // Answers the boxes that find the queue empty, instead of their default button: a test
  // that must see a real box up makes one with MessageService::makeBox and runs it there.
  using Responder = std::function<QMessageBox::StandardButton(const MessageRequest& request)>;
  void answerUnqueuedWith(Responder responder) { m_responder = std::move(responder); }
  const std::vector<MessageRequest>& shown() const { return m_shown; }
  // Texts of the boxes shown so far.
  QStringList texts() const;
  // Whether each box was answered on the GUI thread.
  const std::vector<bool>& answeredOnGuiThread() const { return m_onGuiThread; }
  // Runs once, as the next box shows and before it is answered: what another program does
  // while the user reads the box.
  void whileNextBoxShows(std::function<void()> action) { m_whileShown = std::move(action); }

  // Records a request and gives its answer (used by MessageService).
  QMessageBox::StandardButton take(const MessageRequest& request);

 private:
  std::deque<QMessageBox::StandardButton> m_answers;
  Responder m_responder;
  std::vector<MessageRequest> m_shown;
  std::vector<bool> m_onGuiThread;
  std::function<void()> m_whileShown;
  ScriptedMessages* m_previous;
};

}  // namespace framework
