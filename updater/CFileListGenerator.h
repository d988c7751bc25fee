#pragma once
// Writes a file list describing a folder tree, for a publisher to put on the update
// server: one `file` element per selected file with its relative name, MD5 digest, date,
// time, 64-bit size and version, plus actions copied from the configuration's `codecopy`
// (per file) and `rules` (per extension). Settings come from UpdateConfig.xml; relative
// paths in them are read against an explicit base folder (the updater's folder), never
// against the current directory. The list always says update='false'.
//
// Files are taken when the include patterns match their name and the exclude patterns do
// not, they are regular (links to regular files are followed), not hidden (a name
// beginning with '.'), not empty, readable, not left out by an exclude rule, and named
// in valid UTF-8 without control characters; an unreadable file or such a name is left
// out with a warning, as is a list that ends up without any file. Each folder's entries are taken in byte order of
// their names, so two runs over one tree give the same list. A directory link into a folder that is already being
// scanned is not followed. Single-threaded; one object for one run.

#include "platform/FolderWalkPath.h"
#include "xmlstore/CXmlDocumentWrapper.h"
#include "xmlstore/CXmlNodeWrapper.h"

#include <filesystem>
#include <string>
#include <vector>

class CUpdateConfig;

class CFileListGenerator : public CXmlDocumentWrapper {
 public:
  CFileListGenerator(const CUpdateConfig& config, std::filesystem::path baseFolder);

  // Builds the list and writes it, indented UTF-8, through a temporary file renamed over
  // the output path. False, with Error(), when it cannot be written (the old list stays).
  // A scan folder that is missing or cannot be listed gives a list without files.
  bool Generate();

  // Where the list goes: the configured `file` (default "./filelist.xml"), trimmed, '\'
  // read as '/', made absolute against the base folder.
  static std::filesystem::path OutputPath(const CUpdateConfig& config, const std::filesystem::path& baseFolder);

  // Why Generate failed; "" after a success.
  const std::string& Error() const { return m_error; }
  // What the publisher should know: files left out (a name that is not UTF-8 or holds a
  // control character, a file that cannot be read) and a list without any file.
  const std::vector<std::string>& Warnings() const { return m_warnings; }

  // The relative name of an entry of a folder: the folder text as configured, '/', the
  // name, with every '\' turned into '/' and one leading "./" removed.
  static std::string MakeRelativeName(const std::string& folderText, const std::string& name);

 private:
  void Scan(const std::string& folderText, bool recurse);
  bool IsEntryExcluded(const std::string& relativeName, bool folder) const;
  bool AddFile(const std::string& name, const std::string& folderText);
  void ApplyRules(const std::string& relativeName, CXmlNodeWrapper& element) const;
  void CopyFileContent(const std::string& relativeName, CXmlNodeWrapper& element) const;
  void MergeExtensionRules(const std::string& name, CXmlNodeWrapper& element) const;
  std::filesystem::path Resolve(const std::string& text) const;

  const CUpdateConfig& m_config;
  std::filesystem::path m_baseFolder;
  CXmlNodeWrapper m_root;
  platform::FolderWalkPath m_walkPath;
  std::string m_include;
  std::string m_exclude;
  std::string m_error;
  std::vector<std::string> m_warnings;
};
