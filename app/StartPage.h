#pragma once
// The start page: an empty document in an empty view inside a plain child window. It is
// opened only for a file named on the command line that no other kind takes, and titled
// with that file's name.

#include "framework/ChildFrame.h"
#include "framework/Document.h"
#include "framework/View.h"

class CQuirevaultDoc : public framework::Document {
  Q_OBJECT

 public:
  // A new start page is titled "StartPage".
  bool onNewDocument() override;
  // Writes nothing: the file the page was opened from stays untouched.
  bool onSaveDocument(const QString& path) override;
};

class CQuirevaultView : public framework::View {
  Q_OBJECT

 public:
  // Draws nothing; prints empty pages.
  explicit CQuirevaultView(QWidget* parent = nullptr);
};

class CChildFrame : public framework::ChildFrame {
  Q_OBJECT
};
