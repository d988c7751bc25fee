/*
 * Carries a message number and two parameters to an object as a Qt event. A posted event is queued
 * and its result dropped; a sent one stays on the sender's stack, where dispatch writes the
 * handler's result into it.
 */
#include "framework/PrivateMessage.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <stdexcept>

namespace framework {

namespace {

// The result of a sent message travels back in the event itself.
class SentMessageEvent : public PrivateMessageEvent {
 public:
  using PrivateMessageEvent::PrivateMessageEvent;
  qintptr result = 0;
};

QEvent::Type checkedType(int message) {
  // Checked while the event is being built, so a bad number throws in the caller and nothing is
  // queued.
  if (message < QEvent::User || message > QEvent::MaxUser) {
    throw std::out_of_range("private message outside the user event range");
  }
  return static_cast<QEvent::Type>(message);
}

}  // namespace

PrivateMessageEvent::PrivateMessageEvent(int message, QVariant wParam, qintptr lParam)
    : QEvent(checkedType(message)), m_wParam(std::move(wParam)), m_lParam(lParam) {}

void postPrivateMessage(QObject* receiver, int message, QVariant wParam, qintptr lParam) {
  // Qt deletes a posted event after delivery, so it must come from the heap.
  QCoreApplication::postEvent(receiver, new PrivateMessageEvent(message, std::move(wParam), lParam));
}

qintptr sendPrivateMessage(QObject* receiver, int message, QVariant wParam, qintptr lParam) {
  SentMessageEvent event(message, std::move(wParam), lParam);
  if (QThread::currentThread() == receiver->thread()) {
    QCoreApplication::sendEvent(receiver, &event);
  } else {
    // Blocking keeps the stack event alive while the other thread uses it; that thread must be
    // processing events.
    QMetaObject::invokeMethod(
        receiver, [receiver, &event] { QCoreApplication::sendEvent(receiver, &event); }, Qt::BlockingQueuedConnection);
  }
  return event.result;
}

bool PrivateMessageMap::dispatch(QEvent* event) {
  auto* message = dynamic_cast<PrivateMessageEvent*>(event);
  if (message == nullptr) return false;
  const auto found = m_handlers.find(message->message());
  if (found == m_handlers.end()) return false;
  const qintptr result = found->second(*message);
  // Only a sent message has a place for the result.
  if (auto* sent = dynamic_cast<SentMessageEvent*>(message)) sent->result = result;
  return true;
}

}  // namespace framework
