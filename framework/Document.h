#pragma once
// The data behind one or more views: a path, a title, a modified flag, and the hooks a
// document kind overrides to create, load and save itself. A document belongs to its
// template; it is deleted when its last view goes.
//
// It answers Close (the document's frames close after Save-changes) and Save itself.

#include "framework/CommandTarget.h"

#include <QObject>
#include <QString>

#include <vector>

namespace framework {

class ChildFrame;
class DocumentTemplate;
class View;

class Document : public QObject, public CommandTarget {
  Q_OBJECT

 public:
  Document();
  ~Document() override;

  // Hooks for document kinds.
  // A new, empty document (no file): true on success.
  virtual bool onNewDocument();
  // Loads the file at `path`: true on success. The default only checks that the file
  // can be read (and says so in a message box when it cannot).
  virtual bool onOpenDocument(const QString& path);
  // Saves to `path`: true on success. The default writes nothing and succeeds: a kind
  // that stores data overrides it.
  virtual bool onSaveDocument(const QString& path);
  // Called once, before the document's frames close and it is deleted.
  virtual void onCloseDocument() {}

  // Path and title. setPathName also makes the file name the title.
  const QString& pathName() const { return m_pathName; }
  void setPathName(const QString& path);
  const QString& title() const { return m_title; }
  void setTitle(const QString& title);

  bool isModified() const { return m_modified; }
  void setModified(bool modified = true);

  // Saves through onSaveDocument when a path is known; false when there is none or saving failed.
  bool doFileSave();
  // Asks "Save changes to <title>?" when modified: Yes saves, No discards, Cancel
  // keeps the document open. True when the document may close.
  virtual bool saveModified();
  // Closes every frame of the document without asking; the document is then deleted.
  void closeDocument();
  // Save-changes, then closeDocument(). False when the user cancelled.
  bool closeAfterSaveModified();

  DocumentTemplate* documentTemplate() const { return m_template; }
  const std::vector<View*>& views() const { return m_views; }
  // The frames of the document's views.
  std::vector<ChildFrame*> frames() const;
  bool isClosing() const { return m_closing; }

 signals:
  void titleChanged(const QString& title);
  void modifiedChanged(bool modified);

 private:
  friend class DocumentTemplate;
  friend class View;
  void setTemplate(DocumentTemplate* owner) { m_template = owner; }
  void addView(View* view);
  void removeView(View* view);

  QString m_pathName;
  QString m_title;
  bool m_modified = false;
  bool m_closing = false;
  DocumentTemplate* m_template = nullptr;
  std::vector<View*> m_views;
};

}  // namespace framework
