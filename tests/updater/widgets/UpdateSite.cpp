/*
 * Builds a throwaway update environment for the window tests: a registry folder, an updater folder
 * and an HTTP server, all under one fresh root. The constructor redirects the process-wide
 * registry and module folders there, and the destructor points them back to empty paths. Products
 * added here get the server's list address as their update URL, so an update run reads what the
 * latest serve() call wrote. Since those redirects are global, two sites should not be alive at
 * once.
 */
#include "tests/updater/widgets/UpdateSite.h"

#include "platform/Md5Digest.h"
#include "platform/Registry.h"
#include "tests/support/TestEnvironment.h"
#include "updater/CBackupDB.h"
#include "updater/CUpdateConfig.h"
#include "updater/ModuleFolder.h"

#include <QTest>

#include <fstream>

namespace fs = std::filesystem;

namespace updatertest {

namespace {

// Binary mode keeps the bytes exactly as given, so the served files match the size and digest
// computed from the same string.
void write(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

const char* const kListed[] = {"bin/tool", "data/readme.txt"};

}  // namespace

UpdateSite::UpdateSite() {
  m_root = qvtest::freshFolder(std::string("site-") + QTest::currentTestFunction());
  m_module = m_root / "updater";
  m_served = m_root / "served";
  fs::create_directories(m_module);
  platform::setRegistryFolder(m_root / "registry");
  updater::setModuleFolder(m_module);
  // The server must exist before serve(), which writes its port into the list.
  m_server = std::make_unique<rfctest::PythonHttpServer>(m_served);
  for (const char* name : kListed) write(m_served / "files" / name, kNewContent);
  serve("Fixed things");
}

UpdateSite::~UpdateSite() {
  m_server.reset();
  CBackupDB::DestroyShared();
  updater::setModuleFolder({});
  platform::setRegistryFolder({});
}

void UpdateSite::serve(const std::string& changeLog, const std::string& claimedHash,
                       const std::string& secondPreAction) {
  std::string list = "<?xml version='1.0' encoding='UTF-8'?>\n<update update='true'><url address='127.0.0.1' port='" +
                     std::to_string(m_server->port()) + "' path='/files/'/><changelog>" + changeLog + "</changelog>";
  // Both listed files hold the same content, so one digest serves for both.
  const std::string hash = claimedHash.empty() ? platform::md5HexOfBytes(kNewContent).value_or("") : claimedHash;
  for (const char* name : kListed) {
    // Compares pointers, not text. This works because name is copied out of kListed itself.
    const std::string action = name == kListed[1] ? secondPreAction : std::string();
    list += std::string("<file name='") + name + "' hash='" + hash + "' size='" +
            std::to_string(std::string(kNewContent).size()) + "'>" + action + "</file>";
  }
  write(m_served / "list" / "filelist.xml", list + "</update>\n");
}

fs::path UpdateSite::addProduct(const std::string& name, const std::string& iconFile) {
  const fs::path product = m_root / ("product-" + name);
  for (const char* file : kListed) write(product / file, kOldContent);
  auto key = platform::RegistryKey::create(platform::RegistryHive::LocalMachine,
                                           "Software\\BWK Software\\Updater\\SoftwareList\\" + name);
  key.writeString("Name", name);
  key.writeString("UpdateURL", m_server->address() + "list/filelist.xml");
  key.writeString("InstallPath", product.string());
  // A product without an icon file is not listed.
  key.writeString("IconFile", iconFile.empty() ? (product / "bin" / "tool").string() : iconFile);
  return product;
}

CUpdateConfig& UpdateSite::configure(const std::string& updateAttributes, const std::string& rootAttributes) {
  write(m_module / "UpdateConfig.xml",
        "<updateconfig " + rootAttributes + "><update " + updateAttributes + "/></updateconfig>");
  // The file is written first because the config object is built from its path. A second call
  // replaces the object, so a reference returned earlier no longer holds.
  m_config = std::make_unique<CUpdateConfig>(m_module / "UpdateConfig.xml");
  return *m_config;
}

}  // namespace updatertest
