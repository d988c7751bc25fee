/*
 * Shows three lock-key labels in the status bar and dims those whose lock is off. An event filter
 * on the whole application calls refresh, which asks lockState for each label by its index.
 */
#include "app/LockKeyIndicators.h"

#include "app/X11LockKeys.h"
#include "framework/Strings.h"
#include "resources/ResourceIds.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>

#include <optional>

namespace app {

namespace {

// These two arrays and m_labels run in parallel: index 1 is Num Lock in all of them, so a change
// of order must be made in both.
constexpr int kIndicatorIds[] = {res::ID_INDICATOR_CAPS, res::ID_INDICATOR_NUM, res::ID_INDICATOR_SCRL};
constexpr const char* kXkbNames[] = {"Caps Lock", "Num Lock", "Scroll Lock"};

// Whether the named lock is on; nothing where the platform does not tell.
std::optional<bool> lockState(int index) {
#ifdef QV_HAVE_X11
  // Null when the program runs on another platform plugin, such as Wayland, even in a build with
  // X11 support.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 != nullptr && x11->display() != nullptr) return x11IndicatorState(x11->display(), kXkbNames[index]);
#endif
  (void)index;
  return std::nullopt;
}

}  // namespace

LockKeyIndicators::LockKeyIndicators(QStatusBar& statusBar) : QObject(&statusBar) {
  for (std::size_t i = 0; i < m_labels.size(); ++i) {
    auto* label = new QLabel(framework::loadString(kIndicatorIds[i]), &statusBar);
    label->setAlignment(Qt::AlignCenter);
    // Measuring the same text for each label gives them a common minimum width.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    statusBar.addPermanentWidget(label);
    m_labels[i] = label;
  }
  qApp->installEventFilter(this);
  refresh();
}

QLabel* LockKeyIndicators::indicator(int indicatorId) const {
  for (std::size_t i = 0; i < m_labels.size(); ++i) {
    if (kIndicatorIds[i] == indicatorId) return m_labels[i];
  }
  return nullptr;
}

void LockKeyIndicators::refresh() {
  for (std::size_t i = 0; i < m_labels.size(); ++i) {
    const std::optional<bool> on = lockState(static_cast<int>(i));
    // An unknown state counts as on, so the label is not dimmed.
    m_labels[i]->setEnabled(on.value_or(true));
  }
}

bool LockKeyIndicators::eventFilter(QObject* watched, QEvent* event) {
  // Activation is included because a lock may have changed while another application had the
  // keyboard.
  if (event->type() == QEvent::KeyRelease || event->type() == QEvent::ApplicationActivate) refresh();
  return QObject::eventFilter(watched, event);
}

}  // namespace app
