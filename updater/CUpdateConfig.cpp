/*
 * Reads settings on demand from an XML document that the constructor loads once; nothing is
 * cached, so a getter looks its element up again on each call. Most getters go through Text or
 * Flag, which take the element, the attribute and, for Text, the value to give when either is
 * absent. A root that was never set makes the getters fall back and the exclusion rules match
 * nothing, so callers need no check for a failed load. IsExcluded walks the rule elements directly
 * instead.
 */
#include "updater/CUpdateConfig.h"

#include "platform/AsciiText.h"
#include "updater/ModuleFolder.h"
#include "updater/UpdaterOwnFiles.h"

#include <algorithm>
#include <system_error>

namespace {
std::unique_ptr<CUpdateConfig> g_instance;
}

CUpdateConfig& CUpdateConfig::Instance() {
  if (!g_instance) g_instance = std::make_unique<CUpdateConfig>(updater::configFilePath(updater::moduleFolder()));
  return *g_instance;
}

// References obtained from Instance() dangle after this call, so fetch the object anew instead of
// keeping one.
void CUpdateConfig::Destroy() { g_instance.reset(); }

CUpdateConfig::CUpdateConfig(const std::filesystem::path& file) {
  std::error_code ec;
  // With the error code overload, a path that cannot be examined counts as no file instead of
  // throwing.
  if (!std::filesystem::is_regular_file(file, ec)) return;
  if (m_document.Load(file)) m_root = m_document.GetDocumentElement();
}

std::string CUpdateConfig::Text(const char* element, const char* attribute, const std::string& fallback) const {
  if (!m_root.IsValid()) return fallback;
  // A plain name selects the first direct child of that name.
  CXmlNodeWrapper node(m_root.SelectNode(element));
  // The fallback stands in for an absent attribute only: one that is present but empty is still
  // read, so it does not bring the default back.
  if (!node.IsValid() || !node.HasAttribute(attribute)) return fallback;
  return node.GetAttribute(attribute);
}

bool CUpdateConfig::Flag(const char* element, const char* attribute) const {
  if (!m_root.IsValid()) return false;
  CXmlNodeWrapper node(m_root.SelectNode(element));
  return node.IsValid() && node.HasAttribute(attribute) && node.GetAttributeBool(attribute);
}

std::string CUpdateConfig::GetFileListFile() const { return Text("filelist", "file", ".\\filelist.xml"); }
std::string CUpdateConfig::GetScanPath() const { return Text("filelist", "scanpath", "."); }
bool CUpdateConfig::GetRecurse() const { return Flag("filelist", "recurse"); }
std::string CUpdateConfig::GetRemoteIp() const { return Text("filelist", "remote_ip", ""); }
std::string CUpdateConfig::GetRemotePort() const { return Text("filelist", "remote_port", ""); }
std::string CUpdateConfig::GetRemotePath() const { return Text("filelist", "remote_path", ""); }
// This is an attribute of `filelist`, separate from the `exclude` element that IsExcluded reads.
std::string CUpdateConfig::GetExclude() const { return Text("filelist", "exclude", ""); }
std::string CUpdateConfig::GetInclude() const { return Text("filelist", "include", ""); }

int CUpdateConfig::GetInterval() const {
  if (!m_root.IsValid()) return 0;
  CXmlNodeWrapper node(m_root.SelectNode("update"));
  if (!node.IsValid() || !node.HasAttribute("interval")) return 0;
  // A negative interval would make a timer fire at once, over and over.
  return std::max(0, node.GetAttributeInt("interval"));
}

std::string CUpdateConfig::GetTrayIcon() const { return Text("update", "trayicon", ""); }
std::string CUpdateConfig::GetShowForm() const { return Text("update", "showform", ""); }
std::string CUpdateConfig::GetFileListUrl() const { return Text("update", "filelisturl", ""); }
bool CUpdateConfig::GetForce() const { return Flag("update", "force"); }

std::string CUpdateConfig::GetInstallPath() const {
  // The folder as a path never ends in '/', except the root itself.
  return Text("update", "installpath", updater::moduleFolder().string());
}

std::string CUpdateConfig::GetSoftware() const { return Text("update", "software", ""); }
std::string CUpdateConfig::GetWebsite() const { return Text("update", "website", ""); }
std::string CUpdateConfig::GetPublicKey() const { return Text("update", "publickey", ""); }

std::string CUpdateConfig::GetCaption() const { return m_root.IsValid() ? m_root.GetAttribute("caption") : ""; }
std::string CUpdateConfig::GetTrayIconInfo() const {
  return m_root.IsValid() ? m_root.GetAttribute("trayiconinfo") : "";
}
std::string CUpdateConfig::GetTrayIconTitle() const {
  return m_root.IsValid() ? m_root.GetAttribute("trayicontitle") : "";
}

bool CUpdateConfig::IsExcluded(const char* childName, const std::string& relativePath) const {
  if (!m_root.IsValid()) return false;
  const pugi::xml_node rules = m_root.GetRef().node.child("exclude");
  if (!rules) return false;
  // The whole path is tried against every rule first, so a full match wins whatever its position
  // attribute or place in the list.
  for (pugi::xml_node rule : rules.children(childName))
    if (platform::equalsIgnoringAsciiCase(CXmlNodeWrapper({m_root.GetRef().document, rule}).GetText(), relativePath))
      return true;
  // For "sub/a.txt" the slash is at 3 and the component is "a.txt"; a path without a separator is
  // its own last component, which the loop above has already compared.
  const std::size_t slash = relativePath.find_last_of("/\\");
  const std::string lastComponent = slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
  // Only the first rule naming the component decides.
  for (pugi::xml_node rule : rules.children(childName)) {
    if (!platform::equalsIgnoringAsciiCase(CXmlNodeWrapper({m_root.GetRef().document, rule}).GetText(), lastComponent))
      continue;
    // A rule without the attribute yields "" here and so answers false, even if a later rule with
    // the same text says "any".
    return std::string(rule.attribute("position").value()) == "any";
  }
  return false;
}
