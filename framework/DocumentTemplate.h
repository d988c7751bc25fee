#pragma once
// A document kind: its resource id, its document string (string-table entry of the same
// id: "\nwindow\nname\nfilter name\nfilter extension\ntype id\ntype name"), and the
// factories of its document, frame and view. Each open makes a new document in a new
// frame of the main frame's MDI area.
//
//   auto t = std::make_unique<DocumentTemplate>(
//       res::IDR_RFC_READER_TYPE, documentClasses<CRFCReaderDoc, CRFCReaderFrame, CRFCReaderView>());

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace framework {

class ChildFrame;
class Document;
class View;

struct DocumentClasses {
  std::function<Document*()> createDocument;
  std::function<ChildFrame*()> createFrame;
  std::function<View*()> createView;

  bool isComplete() const { return createDocument && createFrame && createView; }
};

template <class DocumentType, class FrameType, class ViewType>
DocumentClasses documentClasses() {
  return {[] { return new DocumentType(); }, [] { return new FrameType(); }, [] { return new ViewType(); }};
}

class DocumentTemplate {
 public:
  enum DocStringIndex { WindowTitle, DocName, FileNewName, FilterName, FilterExt, RegFileTypeId, RegFileTypeName };

  DocumentTemplate(int resourceId, DocumentClasses classes);
  ~DocumentTemplate();
  DocumentTemplate(const DocumentTemplate&) = delete;
  DocumentTemplate& operator=(const DocumentTemplate&) = delete;

  int resourceId() const { return m_resourceId; }
  QString docString(DocStringIndex index) const;
  // The filter extension (".txt"), empty when the kind has none.
  QString filterExtension() const { return docString(FilterExt); }

  // A new document in a new frame: loaded from `path`, or new when the path is empty.
  // Null when loading fails (the frame and document are then gone) or when no main
  // frame exists. `makeVisible` shows and activates the frame.
  Document* openDocumentFile(const QString& path, bool makeVisible = true);

  const std::vector<Document*>& documents() const { return m_documents; }

 private:
  friend class Document;
  void removeDocument(Document* document);
  QString untitledName();

  int m_resourceId;
  DocumentClasses m_classes;
  std::vector<Document*> m_documents;
  int m_untitledCount = 0;
};

}  // namespace framework
