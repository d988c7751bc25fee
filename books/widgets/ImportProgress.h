#pragma once
// The window an import shows while it runs: how many entries were examined, the folder being
// read, and Cancel. Application-modal and shown at once, so nothing reaches a command that
// closes or changes the database under the import's transaction. Its width is fixed and a
// long folder path is shortened in the middle to fit, so Cancel never moves under the
// pointer while the path changes. GUI thread only.

#include <QProgressDialog>

#include <cstddef>
#include <string>

class QLabel;
class QWidget;

namespace books {

class ImportProgress {
 public:
  explicit ImportProgress(QWidget* parent);
  // Shows the examined count and the folder, and handles the pending events (Cancel among them).
  void update(std::size_t entriesSeen, const std::string& folder);
  bool cancelled() const { return m_dialog.wasCanceled(); }

 private:
  QProgressDialog m_dialog;
  QLabel* m_label;  // owned by the dialog
};

}  // namespace books
