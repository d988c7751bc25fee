/*
 * Turns a message request into a button, whichever thread asks. The show() forms and post() lead
 * to runOnGuiThread, which asks the active script first, then takes the default button when there
 * is no display, and otherwise runs a real box. defaultAnswer also sets the preset button of a
 * real box, so both ways agree. Requests read activeScript on the GUI thread without a lock, so
 * scripts should be made and destroyed there.
 */
#include "framework/MessageService.h"

#include "framework/Headless.h"
#include "framework/Strings.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>

#include <cstdio>
#include <utility>

namespace framework {

namespace {

ScriptedMessages* activeScript = nullptr;

bool onGuiThread() { return qApp != nullptr && QThread::currentThread() == qApp->thread(); }

QMessageBox::Icon iconFor(const MessageRequest& request) {
  switch (request.icon) {
    case MessageIcon::None:
      return QMessageBox::NoIcon;
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::Default:
      break;
  }
  // A Yes button decides, whatever stands beside it: Yes|No|Cancel gets the question mark,
  // Ok|Cancel the warning sign.
  return request.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Question : QMessageBox::Warning;
}

// The box's label wraps at spaces only; a longer run of other characters gets a
// zero-width break opportunity every kLongestUnbrokenRun characters, never inside a
// surrogate pair or before a combining mark.
constexpr int kLongestUnbrokenRun = 40;

// A run of 100 letters gets breaks before its 41st and 81st. Where a low surrogate or a mark
// stands at that place, the break waits for the next character that allows one.
QString breakableText(const QString& text) {
  QString result;
  // Each break needs 40 characters before it, so this covers the longest result.
  result.reserve(text.size() + text.size() / kLongestUnbrokenRun);
  int run = 0;
  for (const QChar c : text) {
    run = c.isSpace() ? 0 : run + 1;
    if (run > kLongestUnbrokenRun && !c.isLowSurrogate() && !c.isMark()) {
      result += QChar(0x200B);  // zero width space
      // The current character already belongs to the new run, hence 1 and not 0.
      run = 1;
    }
    result += c;
  }
  return result;
}

QMessageBox::StandardButton runOnGuiThread(const MessageRequest& request) {
  // Asked before the display check, so that scripted answers also work on a run without a display.
  if (activeScript != nullptr) return activeScript->take(request);
  if (runsWithoutDisplay()) {
    std::fprintf(stderr, "%s\n", request.text.toUtf8().constData());
    return MessageService::defaultAnswer(request);
  }
  const std::unique_ptr<QMessageBox> box = MessageService::makeBox(request, QApplication::activeWindow());
  return static_cast<QMessageBox::StandardButton>(box->exec());
}

}  // namespace

QMessageBox::StandardButton MessageService::defaultAnswer(const MessageRequest& request) {
  if (request.defaultButton != QMessageBox::NoButton) return request.defaultButton;
  // Goes by bit value, not by the order the caller wrote: No|Yes gives Yes, because its bit is
  // lower.
  for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
    if (request.buttons.testFlag(static_cast<QMessageBox::StandardButton>(bit))) {
      return static_cast<QMessageBox::StandardButton>(bit);
    }
  }
  // Reached only when the request names no standard button at all.
  return QMessageBox::Ok;
}

std::unique_ptr<QMessageBox> MessageService::makeBox(const MessageRequest& request, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(
      iconFor(request), request.caption.isEmpty() ? applicationTitle() : request.caption,
      request.textFormat == Qt::PlainText ? breakableText(request.text) : request.text, request.buttons, parent);
  box->setTextFormat(request.textFormat);
  box->setDefaultButton(defaultAnswer(request));
  return box;
}

QMessageBox::StandardButton MessageService::show(const MessageRequest& request) {
  if (qApp == nullptr) return defaultAnswer(request);
  // A blocking call queued to the own thread would wait for itself forever, so the GUI thread runs
  // the box directly.
  if (onGuiThread()) return runOnGuiThread(request);
  QMessageBox::StandardButton answer = defaultAnswer(request);
  // The lambda may write to the local answer because this call returns only after it has run. The
  // GUI thread must be processing events and must not be waiting for the caller, or both hang.
  QMetaObject::invokeMethod(
      qApp, [&answer, request] { answer = runOnGuiThread(request); }, Qt::BlockingQueuedConnection);
  return answer;
}

QMessageBox::StandardButton MessageService::show(const QString& text, QMessageBox::StandardButtons buttons,
                                                 MessageIcon icon, QMessageBox::StandardButton defaultButton) {
  return show(MessageRequest{text, buttons, icon, defaultButton, {}});
}

QMessageBox::StandardButton MessageService::showString(int stringId, QMessageBox::StandardButtons buttons,
                                                       MessageIcon icon, QMessageBox::StandardButton defaultButton) {
  return show(loadString(stringId), buttons, icon, defaultButton);
}

void MessageService::post(const MessageRequest& request) {
  if (qApp == nullptr) return;
  // The request is copied, since the caller may be gone by then. Even on the GUI thread the box
  // waits until control is back in the event loop.
  QMetaObject::invokeMethod(
      qApp, [request] { runOnGuiThread(request); }, Qt::QueuedConnection);
}

// Scripts nest like a stack: the newest answers, and its end brings back the one before. They must
// end in reverse order of their making.
ScriptedMessages::ScriptedMessages() : m_previous(activeScript) { activeScript = this; }

ScriptedMessages::~ScriptedMessages() { activeScript = m_previous; }

QStringList ScriptedMessages::texts() const {
  QStringList texts;
  for (const MessageRequest& request : m_shown) texts << request.text;
  return texts;
}

QMessageBox::StandardButton ScriptedMessages::take(const MessageRequest& request) {
  m_shown.push_back(request);
  m_onGuiThread.push_back(onGuiThread());
  // The slot is emptied before the action runs, so the action can set another for a later box, or
  // show a box itself, without being run again. Such an inner box takes the front answer of the
  // queue first.
  if (m_whileShown) std::exchange(m_whileShown, {})();
  if (m_answers.empty()) return m_responder ? m_responder(request) : MessageService::defaultAnswer(request);
  const QMessageBox::StandardButton answer = m_answers.front();
  m_answers.pop_front();
  return answer;
}

}  // namespace framework
