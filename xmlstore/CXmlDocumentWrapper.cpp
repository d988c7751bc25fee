#include "xmlstore/CXmlDocumentWrapper.h"

#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"
#include "xmlstore/CXmlError.h"

#include <new>

namespace fs = std::filesystem;
using xmlstore::CXmlError;
using xmlstore::DocumentHandle;

namespace {

// Comments and processing instructions survive a load-and-save; the declaration is
// kept for saves without re-indenting. No DOCTYPE node: DTDs are never processed.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration;

constexpr const char* kIndentUnit = "  ";

class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : m_out(out) {}
  void write(const void* data, size_t size) override { m_out.append(static_cast<const char*>(data), size); }

 private:
  std::string& m_out;
};

// The pugixml output encoding for an encoding name; nothing for one we cannot write.
std::optional<pugi::xml_encoding> outputEncoding(const std::string& name) {
  const std::string lower = platform::asciiLower(name);
  if (lower == "utf-8" || lower == "utf8") return pugi::encoding_utf8;
  if (lower == "utf-16" || lower == "utf-16le") return pugi::encoding_utf16_le;
  if (lower == "utf-16be") return pugi::encoding_utf16_be;
  if (lower == "iso-8859-1" || lower == "latin1" || lower == "latin-1") return pugi::encoding_latin1;
  return std::nullopt;
}

// The encoding a document declares for itself ("UTF-8" when it declares none).
std::string declaredEncoding(const pugi::xml_document& document) {
  for (pugi::xml_node child : document.children())
    if (child.type() == pugi::node_declaration) {
      const char* encoding = child.attribute("encoding").value();
      return *encoding ? encoding : "UTF-8";
    }
  return "UTF-8";
}

void replaceDeclaration(pugi::xml_document& document, const std::string& encoding) {
  for (pugi::xml_node child = document.first_child(); child;) {
    pugi::xml_node next = child.next_sibling();
    if (child.type() == pugi::node_declaration) document.remove_child(child);
    child = next;
  }
  pugi::xml_node declaration = document.prepend_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = encoding.c_str();
  declaration.append_attribute("standalone") = "yes";
}

// pugixml accepts several top-level elements; XML allows exactly one.
bool hasSingleRoot(const pugi::xml_document& document) {
  int elements = 0;
  for (pugi::xml_node child : document.children())
    if (child.type() == pugi::node_element) ++elements;
  return elements == 1;
}

// Whether no element lies more than kMaxElementDepth elements deep (the root is at depth
// 1). Walked without recursion, since the document may be as deep as it is long.
bool withinDepthLimit(const pugi::xml_document& document) {
  std::size_t depth = 0;
  pugi::xml_node node = document.first_child();
  while (node) {
    if (node.type() == pugi::node_element && depth + 1 > CXmlDocumentWrapper::kMaxElementDepth) return false;
    if (node.type() == pugi::node_element && node.first_child()) {
      ++depth;
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) {
      node = node.parent();
      if (node && node.type() == pugi::node_element) --depth;
    }
    if (node) node = node.next_sibling();
  }
  return true;
}

}  // namespace

CXmlDocumentWrapper::CXmlDocumentWrapper() {
  try {
    m_document = std::make_shared<pugi::xml_document>();
  } catch (const std::bad_alloc&) {
    m_document.reset();  // no document: every operation answers its failure value
  }
}

CXmlDocumentWrapper::~CXmlDocumentWrapper() = default;

bool CXmlDocumentWrapper::IsValid() const { return m_document != nullptr; }

// Loading goes into a new document object: references into the old content stay valid
// for whoever still holds them. A failed parse leaves an empty document, never the part
// that was read before the error.
bool CXmlDocumentWrapper::ReplaceContent(const pugi::xml_parse_result& parsed, DocumentHandle fresh) {
  const bool loaded = parsed && hasSingleRoot(*fresh) && withinDepthLimit(*fresh);
  if (!loaded) fresh->reset();
  m_document = std::move(fresh);
  return loaded;
}

bool CXmlDocumentWrapper::Load(const fs::path& path) {
  if (!m_document) return false;
  // Read first: a folder or an unreadable file is a plain failure, never a parse attempt.
  std::string content;
  std::error_code ec;
  const bool readable = platform::readWholeFile(path, content, ec);
  auto fresh = std::make_shared<pugi::xml_document>();
  pugi::xml_parse_result parsed;
  if (readable)
    parsed = fresh->load_buffer(content.data(), content.size(), kParseOptions);
  else
    parsed.status = pugi::status_file_not_found;
  const bool loaded = ReplaceContent(parsed, std::move(fresh));
  m_url = loaded ? path : fs::path();
  return loaded;
}

bool CXmlDocumentWrapper::LoadXML(const std::string& text) {
  if (!m_document) return false;
  auto fresh = std::make_shared<pugi::xml_document>();
  pugi::xml_parse_result parsed = fresh->load_buffer(text.data(), text.size(), kParseOptions);
  m_url.clear();
  return ReplaceContent(parsed, std::move(fresh));
}

xmlstore::XmlNodeRef CXmlDocumentWrapper::GetDocumentElement() const {
  if (!m_document) return {};
  pugi::xml_node root = m_document->document_element();
  if (!root) return {};
  return {m_document, root};
}

bool CXmlDocumentWrapper::Save(const std::optional<fs::path>& path, bool indent, const std::string& encoding) {
  if (!m_document) return false;
  const fs::path target = path && !path->empty() ? *path : m_url;
  if (target.empty()) throw CXmlError(xmlstore::kErrorFail, "the document has no file to be saved to");

  const std::optional<pugi::xml_encoding> written = outputEncoding(indent ? encoding : declaredEncoding(*m_document));
  if (!written) return false;
  if (indent) replaceDeclaration(*m_document, encoding);

  std::string content;
  StringWriter writer(content);
  const unsigned format = (indent ? pugi::format_indent : pugi::format_raw) | pugi::format_no_declaration;
  m_document->save(writer, kIndentUnit, format, *written);

  std::error_code ec;
  if (!platform::writeFileAtomically(target, content, ec))
    throw CXmlError(xmlstore::kErrorFail, "cannot write " + target.string() + ": " + ec.message());
  return true;
}
