#pragma once
// The moment a user sees a finished window: the first paint of the widgets that count,
// followed by the first time the event loop waits for more to do. The probe writes that
// moment (the monotonic clock, in nanoseconds) to standard output as
//   painted-idle <nanoseconds>
// and ends the event loop, so the time a program spends tearing down is not counted.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <functional>

namespace bench {

class FirstPaintProbe : public QObject {
 public:
  // counts(widget) tells whether a paint of that widget is the one waited for.
  explicit FirstPaintProbe(std::function<bool(QWidget*)> counts) : m_counts(std::move(counts)) {
    QCoreApplication::instance()->installEventFilter(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (m_painted && !m_reported) report();
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !m_painted && watched->isWidgetType() &&
        m_counts(static_cast<QWidget*>(watched)))
      m_painted = true;  // the paint itself runs next; the loop waits only after it
    return false;
  }

 private:
  void report() {
    m_reported = true;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("painted-idle %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    QCoreApplication::exit(0);
  }

  std::function<bool(QWidget*)> m_counts;
  bool m_painted = false;
  bool m_reported = false;
};

// The viewport of a plain text view that holds text: its paint shows the text.
inline bool isTextViewport(QWidget* widget) {
  const auto* view = qobject_cast<QPlainTextEdit*>(widget->parentWidget());
  return view != nullptr && view->viewport() == widget && !view->document()->isEmpty();
}

}  // namespace bench
