#pragma once
// A whole XML document: loading from a file or a text, the root element, and saving.
//
// Documents keep comments and processing instructions, drop white-space-only text,
// never process a DTD and never resolve entities other than the five predefined ones
// and character references (any other entity reference stays literal text).
// A document that fails to load has no root at all: a damaged file is never read in
// part, so it can never be saved back cut down. Elements nested more than
// kMaxElementDepth deep make a document unparsable: no settings file is that deep, and
// an indented save writes depth times the indent on every line.

#include "xmlstore/XmlNodeRef.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

class CXmlDocumentWrapper {
 public:
  static constexpr std::size_t kMaxElementDepth = 256;

  // Creates an empty document (valid, without a root).
  CXmlDocumentWrapper();
  virtual ~CXmlDocumentWrapper();
  CXmlDocumentWrapper(const CXmlDocumentWrapper&) = delete;
  CXmlDocumentWrapper& operator=(const CXmlDocumentWrapper&) = delete;

  // True when a document object is held (always, unless creating it ran out of memory).
  bool IsValid() const;

  // Loads a file in place of the current content; remembers the path for Save.
  // False, and no root, when the file is missing, unreadable or not well-formed.
  bool Load(const std::filesystem::path& path);

  // Parses the text as the whole document; false, and no root, when it does not parse.
  bool LoadXML(const std::string& text);

  // The root element; an empty reference when there is none.
  xmlstore::XmlNodeRef GetDocumentElement() const;

  // Writes the document to `path`, or without a path to the file it was loaded from.
  // With indent, the document first gets a fresh declaration naming `encoding` and
  // standalone="yes" and is written indented; without, it is written as it stands.
  // The file is replaced atomically (temporary file in the same folder, then rename),
  // keeping its permission bits. False without a document or for an encoding that
  // cannot be written (UTF-8, UTF-16 and ISO-8859-1 can); raises xmlstore::CXmlError
  // when there is no target or the file cannot be written (the old file then stays).
  bool Save(const std::optional<std::filesystem::path>& path = std::nullopt, bool indent = true,
            const std::string& encoding = "UTF-8");

  // The file the document was last loaded from (the DOM's url); empty otherwise.
  const std::filesystem::path& GetUrl() const { return m_url; }

  // The document itself, for code that extends the wrappers.
  const xmlstore::DocumentHandle& GetDocument() const { return m_document; }

 private:
  bool ReplaceContent(const pugi::xml_parse_result& parsed, xmlstore::DocumentHandle fresh);

  xmlstore::DocumentHandle m_document;
  std::filesystem::path m_url;
};
