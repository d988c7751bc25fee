#pragma once
// A scratch world for the updater's windows: registry hives, the updater's folder with its
// UpdateConfig.xml, and a real update server on loopback serving one file list and its
// files for every product registered here.

#include "tests/support/LoopbackServers.h"

#include <filesystem>
#include <memory>
#include <string>

class CUpdateConfig;

namespace updatertest {

class UpdateSite {
 public:
  // Files the list names: their new content on the server and their old one installed.
  static constexpr const char* kOldContent = "old content\n";
  static constexpr const char* kNewContent = "new content, served\n";

  UpdateSite();
  ~UpdateSite();

  // Installs a product (both listed files with their old content) and registers it; its
  // icon file is its bin/tool unless given.
  std::filesystem::path addProduct(const std::string& name, const std::string& iconFile = {});
  // Writes UpdateConfig.xml's `update` attributes and root attributes; the loaded config.
  CUpdateConfig& configure(const std::string& updateAttributes, const std::string& rootAttributes = {});
  // Serves a list whose change log is `changeLog`; its files claim `hash` when given
  // (else their true digest); the second file gets `secondPreAction` as its pre-action.
  void serve(const std::string& changeLog, const std::string& hash = {}, const std::string& secondPreAction = {});

  const std::filesystem::path& module() const { return m_module; }
  const std::filesystem::path& root() const { return m_root; }

 private:
  std::filesystem::path m_root;
  std::filesystem::path m_module;
  std::filesystem::path m_served;
  std::unique_ptr<rfctest::PythonHttpServer> m_server;
  std::unique_ptr<CUpdateConfig> m_config;
};

}  // namespace updatertest
