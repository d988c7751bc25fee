// The start-up anchor: a bare maximised main window, ended as soon as it is shown and
// the event loop is idle. With a file argument the window shows that file in a read-only
// plain text view.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  if (argc > 1) {
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) return 2;
    auto* view = new QPlainTextEdit(&window);
    view->setReadOnly(true);
    view->setPlainText(QString::fromUtf8(file.readAll()));
    window.setCentralWidget(view);
  }
  window.showMaximized();
  QTimer::singleShot(0, &application, &QCoreApplication::quit);
  return application.exec();
}
