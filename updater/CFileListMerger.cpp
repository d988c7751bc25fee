#include "updater/CFileListMerger.h"

#include "platform/Utf8.h"
#include "updater/ListedName.h"
#include "xmlstore/CXmlDocumentWrapper.h"
#include "xmlstore/CXmlError.h"

#include <optional>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// Whether every text of the document is UTF-8: pugixml keeps bytes that are not, and
// would write them into a list that other readers then refuse.
bool holdsOnlyUtf8(const CXmlDocumentWrapper& document) {
  std::ostringstream text;
  document.GetDocument()->save(text, "", pugi::format_raw, pugi::encoding_utf8);
  return platform::isValidUtf8(text.str());
}

// The first file name of the list that holds a control character (nothing when none
// does): XML cannot carry such a name, so the merged list would be refused by its readers.
std::optional<std::string> firstNameWithControl(const CXmlNodeWrapper& root) {
  for (pugi::xml_node entry : root.GetRef().node.children("file")) {
    const std::string_view name = entry.attribute("name").value();
    if (updater::hasControlCharacter(name)) return updater::withVisibleControls(name);
  }
  return std::nullopt;
}

// The first `file` child whose name is `name`, byte for byte (Bin/a.dll and bin/a.dll are
// two entries); a missing name counts as empty, so a nameless entry finds its like.
pugi::xml_node findEntry(pugi::xml_node root, std::string_view name) {
  for (pugi::xml_node entry : root.children("file"))
    if (name == entry.attribute("name").value()) return entry;
  return {};
}

}  // namespace

CFileListMerger::CFileListMerger(fs::path generatedPath, fs::path baseFolder)
    : m_generatedPath(std::move(generatedPath)), m_baseFolder(std::move(baseFolder)) {}

fs::path CFileListMerger::Resolve(const fs::path& path) const {
  return path.is_absolute() ? path : m_baseFolder / path;
}

bool CFileListMerger::Fail(const std::string& message) {
  m_error = message;
  return false;
}

bool CFileListMerger::Merge(const fs::path& targetPath) {
  m_targetPath = targetPath;
  return MergeFiles();
}

bool CFileListMerger::MergeFiles() {
  m_error.clear();
  const fs::path target = Resolve(m_targetPath);
  const fs::path generated = Resolve(m_generatedPath);
  std::error_code ec;
  // A missing target is never made from the generated list.
  if (!fs::exists(target, ec)) return Fail("The list to merge into does not exist: " + target.string());
  if (!fs::exists(generated, ec)) return Fail("The generated file list does not exist: " + generated.string());

  CXmlDocumentWrapper generatedList;
  CXmlNodeWrapper generatedRoot;
  if (generatedList.Load(generated)) generatedRoot = generatedList.GetDocumentElement();
  if (!generatedRoot.IsValid()) return Fail("The generated file list is not an XML document: " + generated.string());
  if (!holdsOnlyUtf8(generatedList)) return Fail("The generated file list is not valid UTF-8: " + generated.string());
  if (const auto name = firstNameWithControl(generatedRoot))
    return Fail("The generated file list names a file with a control character (" + *name + "): " + generated.string());
  CXmlDocumentWrapper targetList;
  CXmlNodeWrapper targetRoot;
  if (targetList.Load(target)) targetRoot = targetList.GetDocumentElement();
  if (!targetRoot.IsValid()) return Fail("The list to merge into is not an XML document: " + target.string());
  if (!holdsOnlyUtf8(targetList)) return Fail("The list to merge into is not valid UTF-8: " + target.string());
  if (const auto name = firstNameWithControl(targetRoot))
    return Fail("The list to merge into names a file with a control character (" + *name + "): " + target.string());

  for (pugi::xml_node entry : generatedRoot.GetRef().node.children("file"))
    MergeFileElement(CXmlNodeWrapper(xmlstore::XmlNodeRef{generatedRoot.GetRef().document, entry}), targetRoot);
  try {
    if (targetList.Save()) return true;
  } catch (const xmlstore::CXmlError& error) {
    return Fail("The merged list could not be written to " + target.string() + ": " + error.what());
  }
  return Fail("The merged list could not be written to " + target.string() + ".");
}

void CFileListMerger::MergeFileElement(const CXmlNodeWrapper& generated, CXmlNodeWrapper& targetRoot) {
  const pugi::xml_node entry = generated.GetRef().node;
  pugi::xml_node found = findEntry(targetRoot.GetRef().node, entry.attribute("name").value());
  if (!found) {
    targetRoot.InsertCopy(generated, -1);
    return;
  }
  const auto same = [&](const char* attribute) {
    return std::string(found.attribute(attribute).value()) == entry.attribute(attribute).value();
  };
  if (same("hash") && same("ver")) return;
  targetRoot.ReplaceChild(generated, CXmlNodeWrapper(xmlstore::XmlNodeRef{targetRoot.GetRef().document, found}));
}
