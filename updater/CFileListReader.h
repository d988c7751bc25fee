#pragma once
// Reads a product's published file list against its installation folder and keeps the
// entries whose local file is missing or out of date.
//
// A list that cannot be read, is larger than kMaxListBytes, is not well-formed XML,
// carries a NUL (as a byte or as a character reference) or has no `update` attribute
// on its root yields false and nothing else. Entries whose name is absolute, has a ".."
// component or control characters, or leads out of the installation folder, entries
// that name the updater's own files (UpdaterOwnFiles.h, beside updater::moduleFolder()),
// and entries without a size, are skipped; the rest of the list is read, and one warning box names
// the skipped ones.
// Used by one thread (the one that checks the product); one list per reader.

#include "updater/UpdateFileEntry.h"
#include "updater/UpdaterOwnFiles.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CXmlNodeWrapper;

namespace updater {
class UserMessages;
}

class CFileListReader {
 public:
  // Lists are a few hundred bytes per file; a larger one is refused unread.
  static constexpr std::uintmax_t kMaxListBytes = 64u * 1024 * 1024;

  explicit CFileListReader(updater::UserMessages* messages = nullptr);

  // The installation folder the listed names are relative to; set before Parse.
  void SetInstallPath(const std::filesystem::path& installPath) { m_installPath = installPath; }

  // Reads the list, fills the server's address, port and path prefix from its `url`
  // element, the change log and the entries. Answers the root's `update` value; the
  // entries are read whether it is true or false.
  bool Parse(const std::filesystem::path& list, std::string& address, std::string& port, std::string& path);

  const std::string& GetChangeLog() const { return m_changeLog; }
  const std::vector<std::unique_ptr<UpdateFileEntry>>& GetEntries() const { return m_entries; }
  // Moves the entries out; the reader is left without any.
  std::vector<std::unique_ptr<UpdateFileEntry>> TakeEntries() { return std::move(m_entries); }
  // Skipped entries: how many, and the names of the first kNamesKept of them, as listed.
  // What is kept does not grow with a hostile list's length.
  static constexpr std::size_t kNamesKept = 10;
  struct SkippedEntries {
    std::size_t count = 0;
    std::vector<std::string> firstNames;
    void Add(const std::string& name);
  };
  // Entries skipped as unsafe, and entries skipped for giving no size.
  const std::vector<std::string>& GetRefusedNames() const { return m_refused.firstNames; }
  std::size_t GetRefusedCount() const { return m_refused.count; }
  const std::vector<std::string>& GetSizelessNames() const { return m_sizeless.firstNames; }
  // Entries skipped for naming the updater's own files.
  const std::vector<std::string>& GetOwnFileNames() const { return m_ownFiles.firstNames; }

  // Whether the listed file needs updating: missing locally; else, when both versions
  // are known, the local one sorts before the listed one; else the sizes differ; else
  // the digests differ. `date` and `time` are not used.
  bool NeedUpdate(const std::string& name, const std::string& hash, const std::string& date, const std::string& time,
                  std::int64_t size, const std::string& version) const;

  // The number of an action type name (updater::UpdateActionType); 0 for any other name.
  static int LookupActionType(std::string_view name);

 private:
  void ParseFileElement(const CXmlNodeWrapper& file, const updater::UpdaterOwnFiles& updaterFiles);
  static void ParseAction(const CXmlNodeWrapper& action, const std::string& itemPath,
                          std::vector<UpdateAction>& actions);
  static void ParseActions(const CXmlNodeWrapper& file, const char* group, const std::string& itemPath,
                           std::vector<UpdateAction>& actions);
  void ReportRefusedNames() const;

  updater::UserMessages* m_messages;
  std::filesystem::path m_installPath;
  std::string m_changeLog;
  std::vector<std::unique_ptr<UpdateFileEntry>> m_entries;
  SkippedEntries m_refused;
  SkippedEntries m_ownFiles;
  SkippedEntries m_sizeless;
};
