#pragma once
// The document of an RFC reader window: the whole text of one RFC file, decoded once as
// it is read, with its section and page indexes. Only shown, never saved or modified.
// The indexes are made on another thread while the window is set up; whoever asks for
// them first waits for them.

#include "framework/Document.h"
#include "rfc/RfcIndex.h"

#include <QString>

#include <future>
#include <string>
#include <vector>

class CRFCReaderDoc : public framework::Document {
  Q_OBJECT

 public:
  CRFCReaderDoc() = default;

  // Reads and decodes the whole file and starts both indexes; a read failure fails the open.
  bool onOpenDocument(const QString& path) override;
  // Writes nothing: the file on disk stays as it is.
  bool onSaveDocument(const QString& path) override;

  // The decoded text, handed to the view once; the document keeps only the indexes.
  QString TakeText();
  // The first call waits for the indexes and shows the warning of a builder that
  // stopped (the index is shown as far as it got); an index job that failed outright
  // leaves both indexes empty, after a warning. Nothing is thrown.
  const rfc::SectionIndex& GetSections();
  const rfc::PageIndex& GetPages();

 private:
  struct Indexes {
    rfc::SectionIndex sections;
    rfc::PageIndex pages;
    std::vector<std::string> warnings;  // in the order the builders ran
  };

  void FinishIndexes();

  QString m_text;  // the index job reads the same text
  std::future<Indexes> m_indexes;
  rfc::SectionIndex m_sections;
  rfc::PageIndex m_pages;
};
