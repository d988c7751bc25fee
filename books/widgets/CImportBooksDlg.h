#pragma once
// "Import books from directory(ies):": the folder to import, the extension filter and
// whether to descend into sub-folders. OK takes the fields as they are: an empty folder or
// filter is accepted.

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QToolButton;

// What the user asked to import.
struct ImportRequest {
  QString folder;
  QString filter;
  bool recursive = true;
};

class CImportBooksDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kDefaultFilter = ".pdf;.txt;.chm;.doc;.xls;.ppt;.rtf";

  explicit CImportBooksDlg(QWidget* parent = nullptr);

  ImportRequest Request() const;
  // Tests replace the folder chooser (a modal dialog); it gets the text typed so far and
  // answers the chosen folder, or nothing when cancelled.
  void SetFolderChooser(std::function<std::optional<QString>(QWidget*, const QString&)> chooser);
  void OnBrowse();

 private:
  QLineEdit* m_folder;
  QToolButton* m_btnBrowse;
  QLineEdit* m_filter;
  QCheckBox* m_recursive;
  std::function<std::optional<QString>(QWidget*, const QString&)> m_chooseFolder;
};
