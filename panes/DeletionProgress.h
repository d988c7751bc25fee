#pragma once
// The progress of a deletion of many nodes, as a dialog that comes up only when the
// deletion lasts longer than its delay (the panes give a second). Application-modal while it shows, so nothing else
// changes the database during the deletion; it offers no Cancel, since the deletion is one
// unit. It is closed before anything is said about the deletion: left up, or still due to
// come up, it would stand over the message box and take its keys and clicks.

#include <QProgressDialog>

#include <chrono>
#include <cstddef>

class QWidget;

namespace panes {

class DeletionProgress {
 public:
  // The dialog comes up once the deletion has run for `showAfter`.
  DeletionProgress(std::size_t total, std::chrono::milliseconds showAfter, QWidget* parent);
  // The nodes deleted so far; brings the dialog up to date (it handles the pending events).
  void operator()(std::size_t deleted);
  // Takes the dialog down for good: it is hidden, and one not yet shown never comes up.
  // Later progress changes nothing.
  void close();

 private:
  QProgressDialog m_dialog;
  std::size_t m_total;
  bool m_closed = false;
};

}  // namespace panes
