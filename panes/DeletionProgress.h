#pragma once
// The progress of a deletion of many nodes, as a dialog that comes up only when the
// deletion lasts longer than a second. Application-modal while it shows, so nothing else
// changes the database during the deletion; it offers no Cancel, since the deletion is one
// unit.

#include <QProgressDialog>

#include <cstddef>

class QWidget;

namespace panes {

class DeletionProgress {
 public:
  DeletionProgress(std::size_t total, QWidget* parent);
  // The nodes deleted so far; brings the dialog up to date (it handles the pending events).
  void operator()(std::size_t deleted);

 private:
  QProgressDialog m_dialog;
  std::size_t m_total;
};

}  // namespace panes
