#pragma once
// The text of an RFC, read-only, unwrapped, in a fixed-pitch font, headings in bold and
// page-footer lines in grey italics. It fills its frame's index trees once and scrolls
// so that a chosen section or page line is the first visible line. Of the Edit commands it
// answers Copy and Select All.

#include "framework/View.h"

class CRFCReaderDoc;
class QPlainTextEdit;
class QTextCursor;
class QTreeWidget;

class CRFCReaderView : public framework::View {
  Q_OBJECT

 public:
  explicit CRFCReaderView(QWidget* parent = nullptr);

  void onInitialUpdate() override;

  void GoToSection(int index);
  void GoToPage(int index);

  QPlainTextEdit* textEdit() const { return m_edit; }

 private:
  CRFCReaderDoc* readerDocument() const;
  void RegisterEditCommands();
  void FillSectionTree(QTreeWidget& tree);
  void FillPageTree(QTreeWidget& tree);
  void ShowMarkedText(const QString& text);
  void MarkPageLines(QTextCursor& cursor);
  void MarkHeadings(QTextCursor& cursor);
  void GoToPosition(int position);

  QPlainTextEdit* m_edit;
};
