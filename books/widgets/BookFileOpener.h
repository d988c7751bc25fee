#pragma once
// Hands a book's file to the desktop opener. The opener is waited for off the GUI thread (it
// may run as long as the program it starts); when it cannot be started or ends in failure (no
// application for the file's type, a file gone), a message naming the file is shown on the
// GUI thread. The answer is delivered to this object: once it is gone (with the pane that
// owns it, also at exit), an opener that ends later is not told. Use on the GUI thread.

#include <QObject>

#include <memory>
#include <string>

namespace books {

class BookFileOpener : public QObject {
 public:
  explicit BookFileOpener(QObject* owner);
  ~BookFileOpener() override;

  void open(const std::string& path);

 private:
  struct Delivery;  // shared with the threads that wait for openers
  std::shared_ptr<Delivery> m_delivery;
};

}  // namespace books
