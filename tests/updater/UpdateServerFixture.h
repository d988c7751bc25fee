#pragma once
// A real update server on loopback (python3's http.server over a scratch folder) that
// serves a product's file list and files, with helpers to install a product into a
// scratch folder and to list it in the scratch registry.

#include "tests/support/LoopbackServers.h"
#include "tests/updater/RecordingMessages.h"
#include "tests/updater/UpdaterTesting.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace updatertest {

struct ListedFile {
  std::string name;
  std::string content;  // what the server serves
  std::string hash;     // what the list claims
};

// Waits on a worker until it is asked to stop (at most a minute), without being an
// interruption point itself.
void waitForInterruption();

class UpdateServerFixture : public UpdaterFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path installProduct(const std::string& name);
  static void writeInstalled(const std::filesystem::path& product, const std::string& name, const std::string& content,
                             mode_t mode = 0644);
  static void registerProduct(const std::string& key, const std::string& name, const std::string& url,
                              const std::string& installPath, const std::string& iconFile,
                              const std::string& publicKey = {});
  // The list's address on the server.
  std::string listAddress() const;
  // A list whose files come from 127.0.0.1:<filesPort>/files/; by default the new tool
  // and the new text with their true digests.
  // `preCommands` gives a listed name a command line its list runs before that file.
  std::string listText(int filesPort, std::vector<ListedFile> files = {},
                       const std::map<std::string, std::string>& preCommands = {}) const;
  // Serves the list and the files it names.
  void serveList(const std::string& text, const std::vector<ListedFile>& files = {});
  static std::string md5(const std::string& content);
  static std::string upper(std::string text);
  // The regular files below a folder (none when it does not exist).
  static std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder);

  EventLoopApplication m_application;
  RecordingMessages m_messages;
  std::filesystem::path m_served;
  std::unique_ptr<rfctest::PythonHttpServer> m_server;
  const std::string m_oldTool = "old tool\n";
  const std::string m_newTool = std::string(300000, 'n') + "new tool\n";
  const std::string m_newText = "new text\n";

 private:
  std::vector<ListedFile> defaultFiles() const;
};

}  // namespace updatertest
