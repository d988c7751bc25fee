#include "xmlstore/CConfigWriter.h"

#include "xmlstore/CXmlNodeWrapper.h"
#include "xmlstore/UserConfigFile.h"
#include "xmlstore/XmlName.h"

#include <boost/algorithm/string/split.hpp>
#include <loki/Singleton.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ConfigWriterHolder = Loki::SingletonHolder<CConfigWriter, Loki::CreateUsingNew, Loki::DefaultLifetime>;

// The steps of a plain element path ("lastopend/articledatabase"); nothing when any step
// is not an element name (then the path cannot be created).
std::optional<std::vector<std::string>> elementSteps(const std::string& path) {
  std::vector<std::string> steps;
  boost::algorithm::split(steps, path, [](char c) { return c == '/'; });
  for (const std::string& step : steps)
    if (!xmlstore::isValidXmlName(step)) return std::nullopt;
  return steps;
}

// Walks the steps from the root, taking the first child element of each name and
// appending the ones that are missing; the last step's element.
CXmlNodeWrapper createPath(CXmlNodeWrapper node, const std::vector<std::string>& steps) {
  for (const std::string& step : steps) {
    CXmlNodeWrapper child(node.SelectNode(step));
    if (!child.IsValid()) child = node.InsertNode(-1, step, xmlstore::kNodeElement);
    node = child;
  }
  return node;
}

}  // namespace

CConfigWriter::CConfigWriter() { LoadUserConfig(); }

CConfigWriter::~CConfigWriter() {
  try {
    Save();
  } catch (...) {
    // A failed save at exit goes unreported; the old file stays as it was.
  }
}

bool CConfigWriter::LoadUserConfig(const std::optional<fs::path>& path) {
  std::error_code ec;
  std::optional<fs::path> file = path;
  if (!file || file->empty() || !fs::exists(*file, ec)) file = xmlstore::prepareUserConfigFile();
  m_loaded = file && m_document.Load(*file);
  return m_loaded;
}

void CConfigWriter::SetText(const std::string& path, const std::string& text) {
  CXmlNodeWrapper root(m_document.GetDocumentElement());
  if (!root.IsValid()) return;
  CXmlNodeWrapper node(root.SelectNode(path));
  if (!node.IsValid()) {
    std::optional<std::vector<std::string>> steps = elementSteps(path);
    if (!steps) return;
    node = createPath(root, *steps);
  }
  node.SetText(text);
}

bool CConfigWriter::Save() {
  if (!m_loaded) return false;
  return m_document.Save(std::nullopt, true, "UTF-8");
}

CConfigWriter& GetConfigWriter() { return ConfigWriterHolder::Instance(); }
