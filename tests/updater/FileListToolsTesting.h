#pragma once
// What the file-list tool tests share: a scratch updater folder with its UpdateConfig.xml,
// shell commands for the independent checks (md5sum, stat, xmllint), and list reading.

#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace toolstest {

// Runs a shell command; its standard output, and its exit status in `status`.
std::string shell(const std::string& command, int* status = nullptr);
// Single-quoted for the shell.
std::string quoted(const std::string& text);

void writeFile(const std::filesystem::path& path, const std::string& content);

// One `file` entry of a list: its attributes in document order, and its inner XML.
struct ListEntry {
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string inner;
  std::string attribute(const std::string& name) const;
};
// The `file` entries of a list file, in order.
std::vector<ListEntry> readEntries(const std::filesystem::path& list);
std::vector<std::string> namesOf(const std::vector<ListEntry>& entries);

class FileListToolsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes UpdateConfig.xml: the `filelist` element's attributes and further root content.
  void writeConfig(const std::string& filelistAttributes, const std::string& moreContent = "");
  // Runs the generator over the module folder's configuration; Generate's result, its
  // error and its warnings.
  bool generate(std::string* error = nullptr, std::vector<std::string>* warnings = nullptr);
  // Makes the module folder one that generateUnprivileged's child can reach wherever the
  // clone lies (as root: a fresh folder under the system's temporary folder, removed
  // after the case). Call it before writing there; the reason to skip when there is none.
  std::optional<std::string> useModuleFolderOthersCanReach();
  // The same in a child process that cannot read what only its owner may (as root: a
  // child running as nobody); Generate's warnings, or nothing when the child failed.
  std::optional<std::vector<std::string>> generateUnprivileged();
  std::filesystem::path list() const { return m_module / "filelist.xml"; }

  std::filesystem::path m_module;

 private:
  std::filesystem::path m_ownModuleFolder;
};

}  // namespace toolstest
