#pragma once
// The only writer of the per-user config.xml. It keeps its own copy of the file,
// changes element texts on request and writes the whole copy back, indented UTF-8,
// when it is destroyed at a normal exit (or on Save). A file that did not load is never
// written. Qt-free: its destructor runs from the exit handler after main has returned.
//
// Never create the writer ahead of need: a run that sets nothing must not rewrite the file.

#include "xmlstore/CXmlDocumentWrapper.h"

#include <boost/lexical_cast.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

class CConfigWriter {
 public:
  // Loads the per-user config.xml; a failure leaves a writer that sets and saves nothing.
  CConfigWriter();
  // Saves as Save does; never throws.
  ~CConfigWriter();
  CConfigWriter(const CConfigWriter&) = delete;
  CConfigWriter& operator=(const CConfigWriter&) = delete;

  // Loads `path` when given and existing; otherwise finds or creates the per-user
  // config.xml as the reader does and loads that.
  bool LoadUserConfig(const std::optional<std::filesystem::path>& path = std::nullopt);

  // Makes `value` (text as it is, anything else through boost::lexical_cast) the text
  // of the first element at `path` ("lastopend/articledatabase"). When nothing matches
  // and the path is plain element names joined by '/', the missing elements are created
  // one by one below the root; other paths then change nothing. Nothing reaches the
  // disk yet. An expression XPath rejects raises xmlstore::CXmlError.
  template <typename Value>
  void SetValue(const std::string& path, const Value& value) {
    if constexpr (std::is_convertible_v<const Value&, std::string>)
      SetText(path, std::string(value));
    else
      SetText(path, boost::lexical_cast<std::string>(value));
  }
  void SetString(const std::string& path, const std::string& value) { SetText(path, value); }

  // Writes the copy back to the file it came from (atomically); false when nothing was
  // loaded. Raises xmlstore::CXmlError when the file cannot be written (it stays as it was).
  bool Save();

 private:
  void SetText(const std::string& path, const std::string& text);

  CXmlDocumentWrapper m_document;
  bool m_loaded = false;
};

// The process-wide writer, created at its first call and saved by its exit handler;
// a call after that raises std::logic_error "Dead Reference Detected".
CConfigWriter& GetConfigWriter();
