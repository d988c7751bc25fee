#pragma once
// The application's style with its standard icons (the pictures of dock, bar and pane
// buttons) read when first painted or measured instead of when a bar or dock is made. The
// toolkit reads each such icon's pictures at once, and loads every image plug-in to find
// out their format, which otherwise all happens before the first window shows.

#include <QProxyStyle>

namespace framework {

class DeferredIconStyle : public QProxyStyle {
  Q_OBJECT

 public:
  // Takes over base, as a proxy style does.
  explicit DeferredIconStyle(QStyle* base);

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

// Makes the application's current style a DeferredIconStyle (once; later calls do nothing).
void useDeferredStandardIcons();

}  // namespace framework
