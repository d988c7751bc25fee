#pragma once
// The updater's settings, read from UpdateConfig.xml in the updater's folder: one typed
// getter per setting, each with a fixed default. The updater never writes the file; a
// missing or malformed file gives every default, silently. Used on the GUI thread only.

#include "xmlstore/CXmlDocumentWrapper.h"
#include "xmlstore/CXmlNodeWrapper.h"

#include <filesystem>
#include <memory>
#include <string>

class CUpdateConfig {
 public:
  // The process-wide object, loaded from "<module folder>/UpdateConfig.xml" on first use.
  static CUpdateConfig& Instance();
  // Drops the object; the next Instance() loads the file again.
  static void Destroy();

  // Loads the given file (any missing or damaged file leaves every getter at its default).
  explicit CUpdateConfig(const std::filesystem::path& file);

  // Element `filelist`: the generator's settings.
  std::string GetFileListFile() const;  // default ".\filelist.xml"
  std::string GetScanPath() const;      // default "."
  bool GetRecurse() const;
  std::string GetRemoteIp() const;
  std::string GetRemotePort() const;
  std::string GetRemotePath() const;
  std::string GetExclude() const;
  std::string GetInclude() const;

  // The `exclude` element's rules for the generator, for a relative path ('/' or '\\'
  // separated): true when a child `file` (or `directory`) has the path as its text, or
  // when the first child whose text is the path's last component says position="any".
  // Texts compare without regard to ASCII case; "any" compares exactly.
  bool IsFileExcluded(const std::string& relativePath) const { return IsExcluded("file", relativePath); }
  bool IsDirectoryExcluded(const std::string& relativePath) const { return IsExcluded("directory", relativePath); }

  // Element `update`: the update run's settings.
  // Seconds between checks; a negative value reads as 0.
  int GetInterval() const;
  std::string GetTrayIcon() const;
  std::string GetShowForm() const;
  std::string GetFileListUrl() const;
  bool GetForce() const;
  // Default: the updater's folder, without a trailing '/'.
  std::string GetInstallPath() const;
  std::string GetSoftware() const;
  std::string GetWebsite() const;
  // The check-only product's public key for its signed file list; "" when none.
  std::string GetPublicKey() const;

  // Attributes of the root element.
  std::string GetCaption() const;
  std::string GetTrayIconInfo() const;
  std::string GetTrayIconTitle() const;

  // The root element ("" name when the file gave none), for the generator's further elements.
  const CXmlNodeWrapper& GetRoot() const { return m_root; }

 private:
  bool IsExcluded(const char* childName, const std::string& relativePath) const;
  std::string Text(const char* element, const char* attribute, const std::string& fallback) const;
  bool Flag(const char* element, const char* attribute) const;

  CXmlDocumentWrapper m_document;
  CXmlNodeWrapper m_root;
};
