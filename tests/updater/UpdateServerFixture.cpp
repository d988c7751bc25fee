/*
 * Runs a loopback HTTP server over a scratch folder and fills that folder with an update list and
 * the files it names, so updater tests can download from it. SetUp starts the server, then builds
 * the default list with its port. Tests install and register a product, and may call listText and
 * serveList again to replace what is served. Both fall back to the same default files, so a custom
 * set has to be passed to both.
 */
#include "tests/updater/UpdateServerFixture.h"

#include "platform/Md5Digest.h"
#include "platform/Registry.h"
#include "updater/CBackupDB.h"

#include <algorithm>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace updatertest {

void waitForInterruption() {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!boost::this_thread::interruption_requested() && std::chrono::steady_clock::now() < limit) {
    // The standard sleep, unlike Boost's, doesn't throw on an interruption, so the loop sees the
    // request itself and returns normally.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void UpdateServerFixture::SetUp() {
  UpdaterFixture::SetUp();
  m_served = m_root / "served";
  fs::create_directories(m_served);
  m_server = std::make_unique<rfctest::PythonHttpServer>(m_served);
  // The list carries the port, so it can only be written once the server is running.
  serveList(listText(m_server->port()));
}

void UpdateServerFixture::TearDown() {
  m_server.reset();
  // The shared instance is static and would outlive this fixture, so it is dropped before the base
  // tears down.
  CBackupDB::DestroyShared();
  UpdaterFixture::TearDown();
}

std::vector<ListedFile> UpdateServerFixture::defaultFiles() const {
  return {{"bin/tool", m_newTool, md5(m_newTool)}, {"data/new.txt", m_newText, md5(m_newText)}};
}

fs::path UpdateServerFixture::installProduct(const std::string& name) {
  const fs::path product = m_root / name;
  fs::create_directories(product);
  return product;
}

void UpdateServerFixture::writeInstalled(const fs::path& product, const std::string& name, const std::string& content,
                                         mode_t mode) {
  const fs::path file = product / name;
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the content is on disk before the
  // mode changes.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
  fs::permissions(file, static_cast<fs::perms>(mode));
}

void UpdateServerFixture::registerProduct(const std::string& key, const std::string& name, const std::string& url,
                                          const std::string& installPath, const std::string& iconFile,
                                          const std::string& publicKey) {
  auto product = platform::RegistryKey::create(platform::RegistryHive::LocalMachine,
                                               "Software\\BWK Software\\Updater\\SoftwareList\\" + key);
  // On failure this leaves only this function; the calling test goes on.
  ASSERT_TRUE(product.isOpen());
  product.writeString("Name", name);
  product.writeString("UpdateURL", url);
  product.writeString("InstallPath", installPath);
  product.writeString("IconFile", iconFile);
  if (!publicKey.empty()) product.writeString("PublicKey", publicKey);
}

std::string UpdateServerFixture::listAddress() const { return m_server->address() + "list/filelist.xml"; }

std::string UpdateServerFixture::listText(int filesPort, std::vector<ListedFile> files,
                                         const std::map<std::string, std::string>& preCommands) const {
  // An empty vector means the defaults, so a list without files can't be built here.
  if (files.empty()) files = defaultFiles();
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update update=\"true\">\n  <url address=\"127.0.0.1\" port=\"" +
      std::to_string(filesPort) + "\" path=\"/files/\"/>\n  <changelog>Fixed things</changelog>\n";
  for (const auto& file : files) {
    // The size comes from the content but the hash is copied as given, so a test can claim a wrong
    // digest. Nothing is escaped: names and commands must already be valid XML text.
    text += "  <file name=\"" + file.name + "\" hash=\"" + file.hash + "\" size=\"" +
            std::to_string(file.content.size()) + "\">";
    const auto command = preCommands.find(file.name);
    if (command != preCommands.end())
      text += "<pre-action><action type=\"commandline\">" + command->second + "</action></pre-action>";
    text += "</file>\n";
  }
  return text + "</update>\n";
}

void UpdateServerFixture::serveList(const std::string& text, const std::vector<ListedFile>& files) {
  fs::create_directories(m_served / "list");
  std::ofstream(m_served / "list" / "filelist.xml", std::ios::binary | std::ios::trunc) << text;
  // Files from an earlier call stay unless overwritten.
  for (const auto& file : files.empty() ? defaultFiles() : files) {
    const fs::path served = m_served / "files" / file.name;
    std::error_code ec;
    // A listed name such as "../../x" resolves to a path beside the served folder and is not
    // written, though the list still names it.
    if (fs::weakly_canonical(served, ec).string().rfind(m_served.string(), 0) != 0) continue;
    fs::create_directories(served.parent_path(), ec);
    std::ofstream(served, std::ios::binary | std::ios::trunc) << file.content;
  }
}

std::string UpdateServerFixture::md5(const std::string& content) {
  return platform::md5HexOfBytes(content).value_or("");
}

std::string UpdateServerFixture::upper(std::string text) {
  // Taking unsigned char matters because toupper is undefined for negative values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::vector<fs::path> UpdateServerFixture::filesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return files;
  for (const auto& item : fs::recursive_directory_iterator(folder, ec)) {
    if (item.is_regular_file()) files.push_back(item.path());
  }
  // Directory order is unspecified; sorting lets tests compare whole vectors.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace updatertest
