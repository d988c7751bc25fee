#pragma once
// A top-level window's caption is drawn by the window manager in the title bar, beside
// the window's icon and its buttons; Qt sizes a dialog by its contents alone, so a short
// dialog cuts its own caption. fitCaption widens the window until the caption shows whole.
//
//   setWindowTitle(QStringLiteral("Input RFC number:"));
//   framework::fitCaption(*this);

#include <QString>

class QWidget;

namespace framework {

// The width a title bar needs to show `caption` whole, with the icon and buttons beside it.
int captionWidth(const QString& caption, const QWidget& window);

// Raises the window's minimum width to captionWidth of its current title.
void fitCaption(QWidget& window);

}  // namespace framework
