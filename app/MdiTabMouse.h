#pragma once
// Mouse actions on the tabs of the MDI area: a double-click closes the active document;
// a right-click activates the tab's window and shows no menu, except that with Ctrl held
// on a document whose file exists it shows that file's menu.

#include <QObject>

namespace framework {
class MdiFrame;
}

namespace app {

class MdiTabMouse : public QObject {
  Q_OBJECT

 public:
  explicit MdiTabMouse(framework::MdiFrame& frame);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onRightClick(int tabIndex, bool controlHeld, const QPoint& globalPosition);

  framework::MdiFrame& m_frame;
};

}  // namespace app
