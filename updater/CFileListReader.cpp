/*
 * Turns a downloaded file list into the entries that one installation has to update. Parse reads
 * the whole file, refuses it if it holds a NUL, loads it as XML and returns the server address
 * parts through its arguments. ParseFileElement then checks each `file` element's name and size,
 * and NeedUpdate compares it with the file on disk; what passes is added to m_entries. Skipped
 * names are gathered in three groups and reported together at the end. The confinement of names
 * and the comparison both use m_installPath, so it has to be set before Parse runs.
 */
#include "updater/CFileListReader.h"

#include "platform/AtomicFile.h"
#include "platform/LogicalCompare.h"
#include "platform/NumberParse.h"
#include "platform/VersionInfo.h"
#include "updater/CFileMD5.h"
#include "updater/CFileSize.h"
#include "updater/ListedName.h"
#include "updater/ModuleFolder.h"
#include "updater/UserMessages.h"
#include "xmlstore/CXmlDocumentWrapper.h"
#include "xmlstore/CXmlNodeListWrapper.h"
#include "xmlstore/CXmlNodeWrapper.h"

#include <array>
#include <pugixml.hpp>

namespace fs = std::filesystem;

namespace {

// True when the text holds a character reference to U+0000 ("&#0;", "&#x00;"...).
bool hasNulReference(std::string_view text) {
  // In "&#x00;" `digits` moves past the x and `end` past both zeros to the semicolon, which is a
  // hit. "&#10;" stops at the 1 and "&#;" has no zero, so neither counts.
  for (std::size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
    std::size_t digits = at + 2;
    if (digits < text.size() && (text[digits] == 'x' || text[digits] == 'X')) ++digits;
    std::size_t end = digits;
    while (end < text.size() && text[end] == '0') ++end;
    if (end > digits && end < text.size() && text[end] == ';') return true;
  }
  return false;
}

// Visits every node without recursion, so a hostile list nested a million levels deep
// cannot exhaust the stack.
class NulReferenceFinder : public pugi::xml_tree_walker {
 public:
  // Returning false ends the walk at the first hit. CDATA is not looked at, because a reference
  // inside it is plain text that no parser expands.
  bool for_each(pugi::xml_node& node) override {
    if (node.type() == pugi::node_pcdata && hasNulReference(node.value())) found = true;
    if (node.type() == pugi::node_element)
      for (const pugi::xml_attribute& attribute : node.attributes())
        if (hasNulReference(attribute.value())) found = true;
    return !found;
  }
  bool found = false;
};

// The parser ends a value at a NUL, so a check made on the parsed text would never see
// what follows it: such a list is refused as a whole. Character references are looked
// for in a parse that leaves them unexpanded, in whatever encoding the list uses.
bool holdsNul(const std::string& content) {
  pugi::xml_document raw;
  // With parse_escapes switched off, "&#0;" stays in the values as written, where the finder can
  // see it. This document serves the check alone; Parse loads the content again.
  const pugi::xml_parse_result parsed =
      raw.load_buffer(content.data(), content.size(), pugi::parse_default & ~pugi::parse_escapes);
  if (!parsed) return false;  // the real load refuses it anyway
  // In UTF-16 and UTF-32 zero bytes are part of ordinary characters ("A" is 41 00 in little-endian
  // UTF-16), so the search for a raw zero byte would refuse every such list with plain text.
  const bool byteEncoded = parsed.encoding == pugi::encoding_utf8 || parsed.encoding == pugi::encoding_latin1;
  if (byteEncoded && content.find('\0') != std::string::npos) return true;
  NulReferenceFinder finder;
  raw.traverse(finder);
  return finder.found;
}

// The size is tested first so that an oversized file is never read into memory, and again
// afterwards because the file may have grown in between.
bool readList(const fs::path& list, std::string& content) {
  std::error_code ec;
  const auto size = fs::file_size(list, ec);
  if (ec || size > CFileListReader::kMaxListBytes) return false;
  return platform::readWholeFile(list, content, ec) && content.size() <= CFileListReader::kMaxListBytes;
}

struct ActionName {
  const char* name;
  int type;
};
// Names must match exactly, including case. LookupActionType returns 0 for an unknown name, so no
// action type listed here may have the value 0.
constexpr std::array<ActionName, 8> kActionNames{{
    {"commandline", updater::kActionCommandLine},
    {"msgbox", updater::kActionMessage},
    {"batch", updater::kActionBatch},
    {"vbs", updater::kActionVbs},
    {"js", updater::kActionJs},
    {"ruby", updater::kActionRuby},
    {"register", updater::kActionRegister},
    {"unregister", updater::kActionUnregister},
}};

}  // namespace

CFileListReader::CFileListReader(updater::UserMessages* messages) : m_messages(messages) {}

// The outputs are cleared first, so a refused list leaves no address from an earlier call. The
// result is the list's own `update` flag: false can mean a refused list or one that says
// update='false', and it tells nothing about how many entries were found.
bool CFileListReader::Parse(const fs::path& list, std::string& address, std::string& port, std::string& path) {
  address.clear();
  port.clear();
  path.clear();
  std::string content;
  if (!readList(list, content) || holdsNul(content)) return false;
  CXmlDocumentWrapper document;
  if (!document.LoadXML(content)) return false;
  const CXmlNodeWrapper root(document.GetDocumentElement());
  if (!root.IsValid() || !root.HasAttribute("update")) return false;
  const bool update = root.GetAttributeBool("update");

  // A list without `url` is accepted and leaves the three address parts empty for the caller to
  // deal with.
  const CXmlNodeWrapper url(root.SelectNode("url"));
  if (url.IsValid()) {
    address = url.GetAttribute("address");
    port = url.GetAttribute("port");
    path = url.GetAttribute("path");
  }
  const CXmlNodeWrapper changeLog(root.SelectNode("changelog"));
  if (changeLog.IsValid()) m_changeLog = changeLog.GetText();

  const CXmlNodeListWrapper files(root.SelectNodes("file"));
  // Built once for the whole list, since the two folders it is based on are the same for each
  // entry.
  const updater::UpdaterOwnFiles updaterFiles(updater::moduleFolder(), m_installPath);
  for (auto file = files.Begin(); file != files.End(); ++file) ParseFileElement(*file, updaterFiles);
  ReportRefusedNames();
  return update;
}

// The order of the checks matters: the name has to be confined to the installation folder before
// anything is looked up under it, and NeedUpdate, which may read the whole local file, comes last.
// An entry turned down on the way takes its parsed actions with it, so a file that is up to date
// contributes none.
void CFileListReader::ParseFileElement(const CXmlNodeWrapper& file, const updater::UpdaterOwnFiles& updaterFiles) {
  const std::string hash = file.GetAttribute("hash");
  // A missing size becomes -1 and is turned down below, while size="0" is a valid size and passes.
  const std::int64_t size = file.HasAttribute("size") ? platform::parseLeadingInt64(file.GetAttribute("size")) : -1;
  const std::string name = file.GetAttribute("name");
  const std::string date = file.GetAttribute("date");
  const std::string time = file.GetAttribute("time");
  const std::string version = file.HasAttribute("ver") ? file.GetAttribute("ver") : std::string();

  auto entry = std::make_unique<UpdateFileEntry>();
  ParseActions(file, "pre-action", name, entry->preActions);
  ParseActions(file, "post-action", name, entry->postActions);
  if (name.empty()) return;
  // An empty result means that the name leads outside the installation folder or holds control
  // characters.
  const std::optional<fs::path> local = updater::confinedPath(m_installPath, name);
  if (!local) {
    m_refused.Add(name);
    return;
  }
  // This check takes the resolved path rather than the listed text, so different spellings of one
  // path are judged by where they lead.
  if (updaterFiles.owns(*local)) {
    m_ownFiles.Add(name);
    return;
  }
  // The size bounds the download: without one a server could send a file without end.
  if (size < 0) {
    m_sizeless.Add(name);
    return;
  }
  if (!NeedUpdate(name, hash, date, time, size, version)) return;

  entry->hash = hash;
  entry->name = name;
  entry->size = size;
  entry->skipIfExists = file.HasAttribute("skipifexists") && file.GetAttributeBool("skipifexists");
  m_entries.push_back(std::move(entry));
}

// Having no such group is the normal case and adds nothing. Actions keep the order in which the
// list gives them.
void CFileListReader::ParseActions(const CXmlNodeWrapper& file, const char* group, const std::string& itemPath,
                                   std::vector<UpdateAction>& actions) {
  const CXmlNodeWrapper holder(file.SelectNode(group));
  if (!holder.IsValid()) return;
  const CXmlNodeListWrapper list(holder.SelectNodes("action"));
  for (auto action = list.Begin(); action != list.End(); ++action) ParseAction(*action, itemPath, actions);
}

void CFileListReader::ParseAction(const CXmlNodeWrapper& node, const std::string& itemPath,
                                  std::vector<UpdateAction>& actions) {
  const std::string text = node.GetText();
  const std::string typeName = node.GetAttribute("type");
  if (text.empty() || typeName.empty()) return;
  const int type = LookupActionType(typeName);
  // An unknown type drops just this action; the file and its other actions are still taken.
  if (type == 0) return;

  UpdateAction action;
  action.type = type;
  action.content = text;
  action.itemPath = itemPath;
  // When `showwindows` or `wait` is absent, the defaults of UpdateAction stand, which is why each
  // attribute is tested before it is read.
  if (node.HasAttribute("showwindows"))
    action.showCommand = node.GetAttributeBool("showwindows") ? updater::kShowNormal : updater::kShowHidden;
  if (node.HasAttribute("wait")) action.wait = node.GetAttributeBool("wait");
  actions.push_back(std::move(action));
}

int CFileListReader::LookupActionType(std::string_view name) {
  for (const ActionName& known : kActionNames)
    if (name == known.name) return known.type;
  return 0;
}

bool CFileListReader::NeedUpdate(const std::string& name, const std::string& hash, const std::string& /*date*/,
                                 const std::string& /*time*/, std::int64_t size, const std::string& version) const {
  const fs::path local = m_installPath / updater::localName(name);
  std::error_code ec;
  // With the error_code form a path that cannot be examined counts as not existing, so it is
  // updated too.
  if (!fs::exists(local, ec)) return true;

  const std::string localVersion = platform::updater::GetFileVersionString(local);
  if (!version.empty() && !localVersion.empty()) return platform::compareLogically(localVersion, version) < 0;

  CFileSize localSize;
  localSize.Read(local);
  // Comparing sizes first spares reading and hashing the whole file when they already differ.
  if (size != localSize.GetSize()) return true;
  // The digests are compared as text, so upper and lower case must agree. A local file that gives
  // no digest differs from any listed hash that is not empty, and so is updated.
  return hash != CFileMD5().GetMD5String(local);
}

// The count covers every skipped name but only the first kNamesKept are stored, which bounds the
// memory used and the length of the message however long the list is.
void CFileListReader::SkippedEntries::Add(const std::string& name) {
  if (++count <= kNamesKept) firstNames.push_back(name);
}

namespace {

// Names shown as text, one a line (control characters made visible), and how many more.
void appendNames(std::string& text, const CFileListReader::SkippedEntries& skipped) {
  for (const std::string& name : skipped.firstNames) text += "\n" + updater::withVisibleControls(name);
  // If 25 names were skipped and 10 kept, this adds "(and 15 more)".
  if (skipped.count > skipped.firstNames.size())
    text += "\n(and " + std::to_string(skipped.count - skipped.firstNames.size()) + " more)";
}

}  // namespace

// Runs after all entries have been parsed, so the user sees one box instead of one per name, and
// none when nothing was skipped. Each group that has names adds a paragraph.
void CFileListReader::ReportRefusedNames() const {
  if (m_refused.count == 0 && m_ownFiles.count == 0 && m_sizeless.count == 0) return;
  std::string text;
  if (m_refused.count > 0) {
    text =
        "These entries of the file list were skipped because their names lead outside the "
        "installation folder or hold control characters:";
    appendNames(text, m_refused);
  }
  if (m_ownFiles.count > 0) {
    // The blank line is added only when an earlier group has written something, so the message
    // never starts with an empty line.
    if (!text.empty()) text += "\n\n";
    text +=
        "These entries of the file list were skipped because they name the updater's own files (its "
        "records, backups, downloads or settings):";
    appendNames(text, m_ownFiles);
  }
  if (m_sizeless.count > 0) {
    if (!text.empty()) text += "\n\n";
    text += "These entries of the file list were skipped because they give no size:";
    appendNames(text, m_sizeless);
  }
  updater::tell(m_messages, {text, updater::MessageButtons::Ok, updater::MessageIcon::Warning, true});
}
