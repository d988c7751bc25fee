#pragma once
// The status bar's lock-key indicators "CAP", "NUM" and "SCRL": lit while the lock is on
// where the windowing system tells (X11), always shown where it does not.

#include <QObject>

#include <array>

class QLabel;
class QStatusBar;

namespace app {

class LockKeyIndicators : public QObject {
  Q_OBJECT

 public:
  explicit LockKeyIndicators(QStatusBar& statusBar);

  // Reads the lock states again.
  void refresh();
  QLabel* indicator(int indicatorId) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::array<QLabel*, 3> m_labels{};
};

}  // namespace app
