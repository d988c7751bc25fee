/*
 * Keeps one resting message in a status bar. Each setter takes the old resting text before
 * changing its field and hands it to the replacing step, while the messageChanged handler puts the
 * text back whenever the bar falls empty.
 */
#include "framework/RestingStatus.h"

#include <QStatusBar>

namespace framework {

RestingStatus::RestingStatus(QStatusBar& bar) : QObject(&bar), m_bar(bar) {
  setObjectName(QStringLiteral("RestingStatus"));
  // A prompt that goes leaves the bar empty: the resting text comes back.
  connect(&bar, &QStatusBar::messageChanged, this, [this](const QString& message) {
    if (message.isEmpty() && !restingText().isEmpty()) m_bar.showMessage(restingText());
  });
}

RestingStatus& RestingStatus::of(QStatusBar& bar) {
  if (auto* existing = bar.findChild<RestingStatus*>(QStringLiteral("RestingStatus"), Qt::FindDirectChildrenOnly))
    return *existing;
  return *new RestingStatus(bar);
}

QString RestingStatus::restingText() const { return m_activity.isEmpty() ? m_idle : m_activity; }

void RestingStatus::setIdleText(const QString& text) {
  const QString before = restingText();
  m_idle = text;
  replaceRestingText(before);
}

void RestingStatus::setActivity(const QString& text) {
  const QString before = restingText();
  m_activity = text;
  replaceRestingText(before);
}

void RestingStatus::replaceRestingText(const QString& before) {
  const QString shown = m_bar.currentMessage();
  // A message equal to the old resting text is taken as ours and replaced; a different one is a
  // prompt and stays, and the handler shows the new text after it.
  if (!shown.isEmpty() && shown != before) return;
  if (restingText().isEmpty())
    m_bar.clearMessage();
  else
    m_bar.showMessage(restingText());
}

}  // namespace framework
