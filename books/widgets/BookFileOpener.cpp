#include "books/widgets/BookFileOpener.h"

#include "framework/MessageService.h"
#include "platform/DesktopServices.h"

#include <QCoreApplication>

#include <mutex>
#include <system_error>

namespace books {

namespace {

framework::MessageRequest notOpenedMessage(const QString& text) {
  framework::MessageRequest request;
  request.text = text;
  request.icon = framework::MessageIcon::Warning;
  return request;
}

}  // namespace

// The waiting thread posts to `receiver` only while holding the lock, and the destructor
// clears it under the same lock; a call already posted is dropped with the object.
struct BookFileOpener::Delivery {
  std::mutex mutex;
  QObject* receiver = nullptr;
};

BookFileOpener::BookFileOpener(QObject* owner) : QObject(owner), m_delivery(std::make_shared<Delivery>()) {
  m_delivery->receiver = this;
}

BookFileOpener::~BookFileOpener() {
  std::lock_guard<std::mutex> lock(m_delivery->mutex);
  m_delivery->receiver = nullptr;
}

void BookFileOpener::open(const std::string& path) {
  const QString shownPath = QString::fromStdString(path);
  std::error_code ec;
  // The opener prints its failure on its standard error only, which the user never sees.
  const bool started = platform::openWithDesktop(
      path,
      [delivery = m_delivery, shownPath](bool opened) {
        if (opened) return;
        std::lock_guard<std::mutex> lock(delivery->mutex);
        if (!delivery->receiver) return;
        QMetaObject::invokeMethod(
            delivery->receiver,
            [shownPath] {
              framework::MessageService::show(notOpenedMessage(
                  QCoreApplication::translate("BookFileOpener", "The desktop could not open the book:\n%1")
                      .arg(shownPath)));
            },
            Qt::QueuedConnection);
      },
      ec);
  if (!started)
    framework::MessageService::show(notOpenedMessage(
        QCoreApplication::translate("BookFileOpener", "The desktop opener could not be started for the book:\n%1\n(%2)")
            .arg(shownPath, QString::fromStdString(ec.message()))));
}

}  // namespace books
