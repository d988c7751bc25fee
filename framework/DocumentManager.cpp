/*
 * Keeps the templates and answers what spans them: which one opens a path, and which documents are
 * open, gathered template by template.
 */
#include "framework/DocumentManager.h"

#include "framework/Document.h"

namespace framework {

DocumentTemplate* DocumentManager::addDocTemplate(std::unique_ptr<DocumentTemplate> documentTemplate) {
  m_templates.push_back(std::move(documentTemplate));
  return m_templates.back().get();
}

DocumentTemplate* DocumentManager::findTemplate(int resourceId) const {
  for (const auto& candidate : m_templates) {
    if (candidate->resourceId() == resourceId) return candidate.get();
  }
  return nullptr;
}

QString DocumentManager::extensionOf(const QString& path) {
  // The directories go first so that their dots do not count: "v1.2/notes.old.TXT" leaves
  // "notes.old.TXT", whose last dot is at 9, giving ".TXT".
  const QString name = path.section(QLatin1Char('/'), -1);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot);
}

DocumentTemplate* DocumentManager::templateFor(const QString& path) const {
  const QString extension = extensionOf(path);
  for (const auto& candidate : m_templates) {
    const QString filter = candidate->filterExtension();
    // Without the empty check, a template with no filter would match every file that has no
    // extension.
    if (!filter.isEmpty() && extension.compare(filter, Qt::CaseInsensitive) == 0) return candidate.get();
  }
  return m_templates.empty() ? nullptr : m_templates.front().get();
}

Document* DocumentManager::openDocumentFile(const QString& path) {
  DocumentTemplate* chosen = templateFor(path);
  return chosen != nullptr ? chosen->openDocumentFile(path, true) : nullptr;
}

std::vector<Document*> DocumentManager::documents() const {
  std::vector<Document*> all;
  for (const auto& owner : m_templates) {
    all.insert(all.end(), owner->documents().begin(), owner->documents().end());
  }
  return all;
}

bool DocumentManager::saveAllModified() {
  for (Document* document : documents()) {
    // Stops at the first refusal; documents saved before it stay saved.
    if (!document->saveModified()) return false;
  }
  return true;
}

void DocumentManager::closeAllDocuments() {
  // Runs over a copy, since closing can take a document off its template's list.
  for (Document* document : documents()) document->closeDocument();
}

}  // namespace framework
