// The start-up anchor: a bare main window, maximised to the work area as the program's
// is (without a window manager, maximising alone leaves it small), ended at the first
// idle moment after its first paint. With a file argument the window shows that file in
// a read-only plain text view, put there the fastest way the toolkit offers (the bytes
// read whole, one conversion, straight into the view's document, unwrapped, in the
// fixed-pitch font), and the first paint of the text counts.
#include "bench/FirstPaintProbe.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextDocument>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  const bool withText = argc > 1;
  bench::FirstPaintProbe probe([&window, withText](QWidget* widget) {
    return withText ? bench::isTextViewport(widget) : widget->window() == &window;
  });
  if (withText) {
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) return 2;
    auto* view = new QPlainTextEdit(&window);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->document()->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The document directly: the view's own setPlainText formats the whole text once more.
    view->document()->setPlainText(QString::fromUtf8(file.readAll()));
    window.setCentralWidget(view);
  }
  window.setGeometry(window.screen()->availableGeometry());
  window.showMaximized();
  return application.exec();
}
