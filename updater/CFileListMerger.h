#pragma once
// Brings a freshly generated file list into a published one, entry by entry and by exact
// name: a new name is appended at the end, an entry whose hash or version changed is
// replaced in its place by the generated one, an unchanged entry keeps everything (its
// date, time, size and hand-written actions). Nothing else of the target changes and no
// entry is ever removed. The target is rewritten whole through a temporary file renamed
// over it (over the file it points to, when it is a symbolic link), or not at all. Lists
// that are not UTF-8, or that name a file with a control character, are refused.
// Single-threaded; one object for one run.

#include "xmlstore/CXmlNodeWrapper.h"

#include <filesystem>
#include <string>

class CFileListMerger {
 public:
  // Relative paths are read against `baseFolder` (the updater's folder).
  CFileListMerger(std::filesystem::path generatedPath, std::filesystem::path baseFolder);

  // Stores the target and runs MergeFiles.
  bool Merge(const std::filesystem::path& targetPath);

  // True when the merged target was saved. False, with Error(), when either list is
  // missing or is no XML document, or the target cannot be written; the target then
  // stays as it was.
  bool MergeFiles();

  const std::string& Error() const { return m_error; }

 private:
  static void MergeFileElement(const CXmlNodeWrapper& generated, CXmlNodeWrapper& targetRoot);
  std::filesystem::path Resolve(const std::filesystem::path& path) const;
  bool Fail(const std::string& message);

  std::filesystem::path m_targetPath;
  std::filesystem::path m_generatedPath;
  std::filesystem::path m_baseFolder;
  std::string m_error;
};
