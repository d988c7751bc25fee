#include "books/widgets/BookFileOpener.h"

#include "framework/MessageService.h"
#include "platform/DesktopServices.h"

#include <QCoreApplication>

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

void openBookWithDesktop(const std::string& path) {
  const QString shownPath = QString::fromStdString(path);
  std::error_code ec;
  // The opener prints its failure on its standard error only, which the user never sees.
  const bool started = platform::openWithDesktop(
      path,
      [shownPath](bool opened) {
        if (!opened)
          framework::MessageService::post(
              notOpenedMessage(QCoreApplication::translate("BookFileOpener", "The desktop could not open the book:\n%1")
                                   .arg(shownPath)));
      },
      ec);
  if (!started)
    framework::MessageService::show(notOpenedMessage(
        QCoreApplication::translate("BookFileOpener", "The desktop opener could not be started for the book:\n%1\n(%2)")
            .arg(shownPath, QString::fromStdString(ec.message()))));
}

}  // namespace books
