#pragma once
// Private window messages (WM_USER + n) as events whose type is the message number.
// A receiver keeps a PrivateMessageMap and dispatches from its event():
//
//   m_messages.on(res::WM_OPEN_RFC_FILE, [this](const PrivateMessageEvent& m) { open(m.wParam().toString()); return 0;
//   }); bool event(QEvent* e) override { return m_messages.dispatch(e) || QWidget::event(e); }
//   postPrivateMessage(frame, res::WM_OPEN_RFC_FILE, path);   // from any thread

#include <QEvent>
#include <QVariant>

#include <functional>
#include <unordered_map>

class QObject;

namespace framework {

class PrivateMessageEvent : public QEvent {
 public:
  // `message` must lie in Qt's user event range (1000..65535), as every WM_USER + n does.
  PrivateMessageEvent(int message, QVariant wParam, qintptr lParam);

  int message() const { return static_cast<int>(type()); }
  const QVariant& wParam() const { return m_wParam; }
  qintptr lParam() const { return m_lParam; }

 private:
  QVariant m_wParam;
  qintptr m_lParam;
};

// Queues the message for the receiver's thread; callable from any thread.
void postPrivateMessage(QObject* receiver, int message, QVariant wParam = {}, qintptr lParam = 0);

// Delivers the message now when called on the receiver's thread, else waits until the
// receiver's thread has handled it. Returns the handler's result (0 when unhandled).
qintptr sendPrivateMessage(QObject* receiver, int message, QVariant wParam = {}, qintptr lParam = 0);

class PrivateMessageMap {
 public:
  using Handler = std::function<qintptr(const PrivateMessageEvent&)>;

  void on(int message, Handler handler) { m_handlers[message] = std::move(handler); }

  // Runs the handler of a private message event; false for any other event.
  bool dispatch(QEvent* event);

 private:
  std::unordered_map<int, Handler> m_handlers;
};

}  // namespace framework
