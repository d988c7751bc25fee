#include "panes/DeletionProgress.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace panes {

namespace {
// The dialog counts in ints; a larger deletion is shown in proportion.
constexpr std::size_t kSteps = 1000;
}  // namespace

DeletionProgress::DeletionProgress(std::size_t total, std::chrono::milliseconds showAfter, QWidget* parent)
    : m_dialog(QCoreApplication::translate("DeletionProgress", "Deleting %1 nodes...").arg(total), QString(), 0,
               static_cast<int>(std::min(total, kSteps)), parent),
      m_total(std::max<std::size_t>(total, 1)) {
  m_dialog.setWindowTitle(QCoreApplication::translate("DeletionProgress", "Delete"));
  m_dialog.setWindowModality(Qt::ApplicationModal);
  m_dialog.setCancelButton(nullptr);
  m_dialog.setMinimumDuration(static_cast<int>(showAfter.count()));
  m_dialog.setAutoClose(false);
  m_dialog.setValue(0);
}

void DeletionProgress::operator()(std::size_t deleted) {
  if (m_closed) return;
  const auto step =
      static_cast<int>(std::min(deleted, m_total) * static_cast<std::size_t>(m_dialog.maximum()) / m_total);
  // Only the dialog's own steps reach it: each setValue of a modal dialog handles events.
  if (step != m_dialog.value()) m_dialog.setValue(step);
}

void DeletionProgress::close() {
  m_closed = true;
  // reset() stops the timer that would bring up a dialog not yet shown.
  m_dialog.reset();
  m_dialog.hide();
}

}  // namespace panes
