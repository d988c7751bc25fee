#pragma once
// The document of an RFC reader window: the whole text of one RFC file, decoded once,
// with its section and page indexes. Only shown, never saved or modified.

#include "framework/Document.h"
#include "rfc/RfcIndex.h"

#include <QString>

class CRFCReaderDoc : public framework::Document {
  Q_OBJECT

 public:
  CRFCReaderDoc() = default;

  // Reads the whole file and builds both indexes; a read failure fails the open.
  bool onOpenDocument(const QString& path) override;
  // Writes nothing: the file on disk stays as it is.
  bool onSaveDocument(const QString& path) override;

  // The decoded text, handed to the view once; the document keeps only the indexes.
  QString TakeText();
  const rfc::SectionIndex& GetSections() const { return m_sections; }
  const rfc::PageIndex& GetPages() const { return m_pages; }

 private:
  QString m_text;  // in the view's UTF-16, until the view takes it
  rfc::SectionIndex m_sections;
  rfc::PageIndex m_pages;
};
