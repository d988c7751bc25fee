#pragma once
// Owns the document templates in the order they were added and opens files with the
// right one: the first template whose filter extension equals the file's extension
// (ignoring case), else the first template. Every open makes a new document.

#include "framework/DocumentTemplate.h"

#include <QString>

#include <memory>
#include <vector>

namespace framework {

class DocumentManager {
 public:
  DocumentTemplate* addDocTemplate(std::unique_ptr<DocumentTemplate> documentTemplate);
  const std::vector<std::unique_ptr<DocumentTemplate>>& templates() const { return m_templates; }
  DocumentTemplate* findTemplate(int resourceId) const;

  // The template that opens `path`; null when there are no templates.
  DocumentTemplate* templateFor(const QString& path) const;
  Document* openDocumentFile(const QString& path);

  std::vector<Document*> documents() const;
  // Save-changes for every modified document; false when the user cancelled.
  bool saveAllModified();
  // Closes every document without asking.
  void closeAllDocuments();

  // The text from the last '.' of the file name ("" when the name has none):
  // "RFC868.TXT" gives ".TXT", ".txt" gives ".txt", "a.b/c" gives "".
  static QString extensionOf(const QString& path);

 private:
  std::vector<std::unique_ptr<DocumentTemplate>> m_templates;
};

}  // namespace framework
