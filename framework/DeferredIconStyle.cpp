/*
 * Hands out standard icons as placeholders that remember the base style, the wanted picture and
 * the reading direction. The engine's painting and measuring methods all go through icon(), which
 * asks the base style on first use and keeps the answer. Icons obtained before
 * useDeferredStandardIcons puts this style in place are not deferred.
 */
#include "framework/DeferredIconStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <optional>

namespace framework {

namespace {

// Asks the base style for the icon the first time anything about it is wanted.
class DeferredStandardIconEngine : public QIconEngine {
 public:
  DeferredStandardIconEngine(QStyle* base, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
      : m_base(base), m_which(which), m_direction(direction) {}

  // A copy takes along an icon already fetched; one made earlier fetches its own.
  QIconEngine* clone() const override { return new DeferredStandardIconEngine(*this); }
  QString key() const override { return QStringLiteral("DeferredStandardIconEngine"); }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  bool isNull() override { return icon().isNull(); }

 private:
  const QIcon& icon() {
    if (!m_icon) {
      // The caller's option may be gone by now, so a new one is filled with the direction kept
      // from it.
      QStyleOption option;
      option.direction = m_direction;
      // m_base turns null when the base style is destroyed. The empty icon used then is kept like
      // a real one.
      m_icon = m_base ? m_base->standardIcon(m_which, &option) : QIcon();
    }
    return *m_icon;
  }

  QPointer<QStyle> m_base;
  QStyle::StandardPixmap m_which;
  Qt::LayoutDirection m_direction;
  std::optional<QIcon> m_icon;
};

}  // namespace

DeferredIconStyle::DeferredIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
  // Of the option and the widget, the standard icons depend only on the reading direction.
  const Qt::LayoutDirection direction = option != nullptr   ? option->direction
                                        : widget != nullptr ? widget->layoutDirection()
                                                            : QGuiApplication::layoutDirection();
  // The QIcon takes ownership of the engine. The engine gets the base style because asking this
  // one would only return another placeholder.
  return QIcon(new DeferredStandardIconEngine(baseStyle(), which, direction));
}

void useDeferredStandardIcons() {
  // The proxy becomes the owner of the current style, so setStyle does not delete that style while
  // replacing it.
  if (qobject_cast<DeferredIconStyle*>(QApplication::style()) == nullptr)
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()));
}

}  // namespace framework
