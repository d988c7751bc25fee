#include "app/StartupFiles.h"

#include "xmlstore/CXmlDocumentWrapper.h"
#include "xmlstore/CXmlNodeWrapper.h"

#include <algorithm>
#include <exception>
#include <system_error>

// QV_UPDATE_SERVER_HOST comes from the build settings (app/CMakeLists.txt).

namespace app {

namespace fs = std::filesystem;

namespace {

std::string nameWithoutLastExtension(const fs::path& file) {
  const std::string name = file.filename().string();
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

std::vector<std::string> scanSchemeNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator entry(folder, ec);
  for (; !ec && entry != fs::directory_iterator(); entry.increment(ec)) {
    std::error_code statusError;
    if (fs::is_regular_file(entry->path(), statusError)) names.push_back(nameWithoutLastExtension(entry->path()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

void writeUpdateFileListUrl(const fs::path& file, const std::string& url) {
  try {
    CXmlDocumentWrapper document;
    if (!document.Load(file)) return;
    CXmlNodeWrapper root(document.GetDocumentElement());
    if (!root.IsValid()) return;
    CXmlNodeWrapper update(root.SelectNode("update"));
    if (!update.IsValid()) return;
    // Rewriting a file that already holds the address would only cost a disk write at every start.
    if (update.GetAttribute("filelisturl") == url) return;
    update.SetAttribute("filelisturl", url);
    document.Save(std::nullopt, true, "UTF-8");
  } catch (const std::exception&) {
    // The updater keeps the address it had; start-up goes on.
  }
}

std::string defaultFileListUrl() { return std::string("http://") + QV_UPDATE_SERVER_HOST + "/qv/filelist_ae.xml"; }

}  // namespace app
