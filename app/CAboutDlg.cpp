/*
 * Builds the About box at fixed positions, without a layout manager. The CAboutDlg constructor
 * places each child from coordinates in dialog units, which unitsToPixels() scales to pixels, over
 * a background picture that fills the dialog. Once the title has its font, MakeRoomForTitle()
 * measures it and stretches the finished dialog if the text needs more height. WebLinkLabel acts
 * as the link and hands its own text to the desktop when clicked.
 */
#include "app/CAboutDlg.h"

#include "app/ProgramImages.h"
#include "framework/Strings.h"
#include "platform/DesktopServices.h"
#include "platform/ProgramPaths.h"
#include "platform/VersionInfo.h"
#include "resources/ResourceIds.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>

#include <system_error>

// QV_PRODUCT_WEB_ADDRESS comes from the build settings (app/CMakeLists.txt).

namespace app {

WebLinkLabel::WebLinkLabel(const QString& address, QWidget* parent) : QLabel(address, parent) {
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  QPalette blue = palette();
  blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
  setPalette(blue);
  setCursor(Qt::PointingHandCursor);
}

void WebLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // The widget that took the press also gets the release, wherever the pointer is by then, so the
  // rect() test lets a user cancel the click by dragging off the label.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    std::error_code ignored;
    platform::openWithDesktop(text().toStdString(), ignored);
  }
  QLabel::mouseReleaseEvent(event);
}

}  // namespace app

namespace {

// The dialog's layout in its own units (285 by 126), scaled to pixels.
constexpr double kUnitX = 1.5, kUnitY = 1.65;

// Each value is scaled and cut to a whole pixel on its own: 285 by 126 units give 427.5 by 207.9,
// so the dialog is 427 by 207 pixels.
QRect unitsToPixels(int x, int y, int width, int height) {
  return QRect(int(x * kUnitX), int(y * kUnitY), int(width * kUnitX), int(height * kUnitY));
}

QLabel* makeLabel(const QString& text, const QRect& geometry, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(geometry);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(unitsToPixels(0, 0, 285, 126).size());

  // Made before its siblings, because Qt stacks later children above earlier ones; created last,
  // it would cover them.
  auto* background = new QLabel(this);
  background->setPixmap(app::aboutBackground(size()));
  background->setGeometry(rect());

  auto* icon = new QLabel(this);
  icon->setPixmap(app::programIcon().pixmap(32, 32));
  // Only the position is scaled, to (24, 62); the size stays at 32 pixels to match the pixmap.
  icon->setGeometry(QRect(unitsToPixels(16, 38, 0, 0).topLeft(), QSize(32, 32)));

  m_titleLabel = makeLabel(framework::loadString(res::IDS_PRODUCT_TITLE), unitsToPixels(55, 38, 176, 25), this);
  m_titleLabel->setObjectName(QStringLiteral("title"));
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPointSize(12);
  fixed.setBold(true);
  m_titleLabel->setFont(fixed);
  m_titleLabel->setWordWrap(true);
  QPalette black = m_titleLabel->palette();
  black.setColor(QPalette::WindowText, Qt::black);
  m_titleLabel->setPalette(black);

  m_versionLabel = makeLabel(versionText(QString::fromStdString(platform::executablePath().string())),
                             unitsToPixels(55, 65, 190, 8), this);
  m_versionLabel->setObjectName(QStringLiteral("version"));

  m_webLink = new app::WebLinkLabel(QStringLiteral(QV_PRODUCT_WEB_ADDRESS), this);
  m_webLink->setObjectName(QStringLiteral("weblink"));
  m_webLink->setGeometry(unitsToPixels(55, 78, 190, 9));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setGeometry(unitsToPixels(230, 105, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // Comes last, since it needs the title's final font and the positions of the widgets it may
  // move. The background is passed apart because it is resized, not moved.
  MakeRoomForTitle(*background, {icon, m_versionLabel, m_webLink, ok});
}

// The title's font comes from the system; where it needs more lines than the layout has
// room for, the title grows and what lies below it moves down with the dialog's edge.
void CAboutDlg::MakeRoomForTitle(QLabel& background, const std::vector<QWidget*>& below) {
  // Word wrap makes the needed height depend on the width. The title starts 41 pixels high, so a
  // text that needs 60 gives an extra of 19.
  const int extra = m_titleLabel->heightForWidth(m_titleLabel->width()) - m_titleLabel->height();
  if (extra <= 0) return;
  m_titleLabel->resize(m_titleLabel->width(), m_titleLabel->height() + extra);
  for (QWidget* widget : below) {
    // The title has already grown, so taking extra off gives its old bottom edge, 62 + 60 - 19 =
    // 103. The version line at 107 moves to 126, while the icon at 62 stays beside the title.
    if (widget->y() >= m_titleLabel->y() + m_titleLabel->height() - extra)
      widget->move(widget->x(), widget->y() + extra);
  }
  setFixedSize(width(), height() + extra);
  background.setGeometry(rect());
  background.setPixmap(app::aboutBackground(size()));
}

QString CAboutDlg::versionText(const QString& programPath) {
  return QStringLiteral("Version: ") +
         QString::fromStdString(platform::GetFileVersionString(programPath.toStdString(), "FileVersion"));
}
