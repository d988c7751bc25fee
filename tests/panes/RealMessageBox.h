#pragma once
// A real, modal message box in place of a scripted answer, for tests that must see what is
// on screen while a box is up: which window takes the keys, and what else is still shown.

#include "framework/MessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace qvtest {

// What the last real box met once it was up.
struct RealBoxSeen {
  int boxes = 0;
  // A progress dialog was still on screen.
  bool progressShown = false;
  // The box was the modal window on top, and the active window.
  bool boxOnTop = false;
  bool boxActive = false;
  // Return pressed on the box's window answered it with its default button.
  bool returnAnswered = false;

  // What went wrong for a user who met exactly one box, on top and with no progress window
  // left over it, and pressed Return on it; empty when nothing did.
  QString problemWithTheOneBox() const {
    if (boxes != 1) return QStringLiteral("%1 boxes came up").arg(boxes);
    if (progressShown) return QStringLiteral("a progress window was still shown");
    if (!boxOnTop || !boxActive) return QStringLiteral("the box was not the active window on top");
    if (!returnAnswered) return QStringLiteral("Return did not answer the box");
    return {};
  }
};

namespace detail {
inline bool anyProgressShown() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (qobject_cast<QProgressDialog*>(window) && window->isVisible()) return true;
  return false;
}
}  // namespace detail

// Every box that finds the scripted queue empty comes up for real, as the program shows it
// (made by MessageService::makeBox over the active window). After a few passes of its event
// loop, so that whatever was due to come up has come up, the test looks at the screen and
// presses Return on the box's window as a user would (or clicks `press`, on a box that has
// that button); a box that was not answered is closed after a few more passes, so no test
// waits on it.
inline void answerWithRealBoxes(framework::ScriptedMessages& messages, RealBoxSeen& seen,
                                QMessageBox::StandardButton press = QMessageBox::NoButton) {
  messages.answerUnqueuedWith([&seen, press](const framework::MessageRequest& request) {
    const auto box = framework::MessageService::makeBox(request, QApplication::activeWindow());
    QMessageBox* shown = box.get();
    ++seen.boxes;
    constexpr int kPassesBeforeReturn = 5;
    constexpr int kPassesBeforeGivingUp = 20;
    int passes = 0;
    bool givenUp = false;
    QTimer pass;
    pass.setInterval(0);
    QObject::connect(&pass, &QTimer::timeout, shown, [&] {
      ++passes;
      if (passes == kPassesBeforeReturn) {
        seen.progressShown = detail::anyProgressShown();
        seen.boxOnTop = QApplication::activeModalWidget() == shown;
        seen.boxActive = QApplication::activeWindow() == shown;
        if (QAbstractButton* button = shown->button(press))
          button->click();
        else
          QTest::keyClick(shown->windowHandle(), Qt::Key_Return);
      } else if (passes == kPassesBeforeGivingUp) {
        givenUp = true;
        shown->done(QMessageBox::Cancel);
      }
    });
    pass.start();
    const auto answer = static_cast<QMessageBox::StandardButton>(shown->exec());
    seen.returnAnswered = !givenUp && (answer == framework::MessageService::defaultAnswer(request) ||
                                       (press != QMessageBox::NoButton && answer == press));
    return answer;
  });
}

}  // namespace qvtest
