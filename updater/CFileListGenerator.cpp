/*
 * Builds the list as an XML document in memory and writes it out once the tree has been walked.
 * Generate lays down the root and the `url` element, copies the two name patterns into members and
 * starts Scan, which calls itself for subfolders and hands each file to AddFile. AddFile appends
 * one `file` element for a file it accepts, and ApplyRules then adds the configured actions to it.
 * Scan and AddFile rely on m_root, m_include and m_exclude, so Generate has to fill these first.
 * Files left out along the way show up at most as warnings; only a failed save makes the run fail.
 */
#include "updater/CFileListGenerator.h"

#include "platform/AsciiText.h"
#include "platform/Utf8.h"
#include "platform/VersionInfo.h"
#include "updater/CFileMD5.h"
#include "updater/CFileSize.h"
#include "updater/CUpdateConfig.h"
#include "updater/FileListPattern.h"
#include "updater/FileTimeText.h"
#include "updater/ListedName.h"
#include "xmlstore/CXmlError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The root has to exist before elements can be inserted. It carries `update` even though the value
// is false, because CFileListReader::Parse refuses a root without that attribute.
constexpr const char* kEmptyList = "<?xml version='1.0' encoding='UTF-8'?><update update='false'></update>";

std::string slashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// For "  a b " the first kept index is 2 and the last is 4, so three characters remain: "a b". A
// text of nothing but white space has to return early, since substr would throw when given npos as
// its start.
std::string trimmed(const std::string& text) {
  const char* space = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A folder text and an entry name, one '/' between them.
std::string joined(const std::string& folderText, const std::string& name) {
  // An empty folder text gets no slash, because "/" before the name would turn a relative name
  // into an absolute one.
  if (folderText.empty() || folderText.back() == '/' || folderText.back() == '\\') return folderText + name;
  return folderText + "/" + name;
}

// The entry names of a folder in byte order; none when it cannot be listed.
std::vector<std::string> sortedNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code forms keep an unreadable folder from throwing. If the listing breaks off
  // halfway, the names collected so far are still returned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Why a file that gave no digest was left out; empty for an empty file, which is left
// out as a matter of course.
std::string unreadableReason(const fs::path& file) {
  // The file is opened only to learn the reason from errno. O_NONBLOCK keeps the call from hanging
  // if a FIFO has taken the file's place since it was scanned.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return ec.message();
  return size == 0 ? std::string() : "its content could not be read";
}

// The first match in document order wins. pugixml gives "" for a missing attribute, so an empty
// `value` also matches a child that lacks the attribute. The result pairs the node with its
// document, as the wrappers need both.
xmlstore::XmlNodeRef firstChildWhere(const CXmlNodeWrapper& parent, const char* childName, const char* attribute,
                                     const std::string& value) {
  if (!parent.IsValid()) return {};
  for (pugi::xml_node child : parent.GetRef().node.children(childName))
    if (platform::equalsIgnoringAsciiCase(child.attribute(attribute).value(), value))
      return {parent.GetRef().document, child};
  return {};
}

// A missing root or section raises no error: firstChildWhere then finds no child, and the rule
// that was looked for simply doesn't apply.
CXmlNodeWrapper configSection(const CUpdateConfig& config, const char* name) {
  const CXmlNodeWrapper& root = config.GetRoot();
  if (!root.IsValid()) return {};
  return CXmlNodeWrapper(xmlstore::XmlNodeRef{root.GetRef().document, root.GetRef().node.child(name)});
}

}  // namespace

// The configuration is held by reference and must outlive the generator.
CFileListGenerator::CFileListGenerator(const CUpdateConfig& config, fs::path baseFolder)
    : m_config(config), m_baseFolder(std::move(baseFolder)) {}

// With the base folder /opt/app, " .\lists\filelist.xml " becomes /opt/app/lists/filelist.xml. The
// normalising works on the text alone, so the file need not exist yet.
fs::path CFileListGenerator::OutputPath(const CUpdateConfig& config, const fs::path& baseFolder) {
  const fs::path configured(slashes(trimmed(config.GetFileListFile())));
  return (configured.is_absolute() ? configured : baseFolder / configured).lexically_normal();
}

fs::path CFileListGenerator::Resolve(const std::string& text) const {
  const fs::path path(text);
  return path.is_absolute() ? path : m_baseFolder / path;
}

// "." and "a.dll" give "./a.dll" and then "a.dll"; ".\bin" and "a.dll" give "bin/a.dll". Exclude
// rules and `codecopy` entries are looked up by this form.
std::string CFileListGenerator::MakeRelativeName(const std::string& folderText, const std::string& name) {
  std::string relative = slashes(joined(folderText, name));
  if (relative.rfind("./", 0) == 0) relative.erase(0, 2);
  return relative;
}

bool CFileListGenerator::Generate() {
  m_error.clear();
  m_warnings.clear();
  const fs::path output = OutputPath(m_config, m_baseFolder);
  // Loading replaces the document's content, so m_root has to be fetched after it, not before.
  LoadXML(kEmptyList);
  m_root = GetDocumentElement();
  CXmlNodeWrapper url(m_root.InsertNode(-1, "url", xmlstore::kNodeElement));
  url.SetAttribute("address", m_config.GetRemoteIp());
  url.SetAttribute("port", m_config.GetRemotePort());
  url.SetAttribute("path", m_config.GetRemotePath());
  m_include = m_config.GetInclude();
  m_exclude = m_config.GetExclude();

  std::string scanPath = slashes(m_config.GetScanPath());
  // An empty setting means the base folder itself. The "./" this puts before each name is taken
  // off again by MakeRelativeName.
  if (scanPath.empty()) scanPath = ".";
  Scan(scanPath, m_config.GetRecurse());

  // Save can report failure by returning false or by throwing; both ways end in m_error and a
  // false result.
  try {
    if (Save(output, true, "UTF-8")) {
      // A list without files is still saved and counts as success, so this warning is the only
      // sign of it.
      if (!m_root.GetRef().node.child("file")) {
        m_warnings.push_back("The file list " + output.string() + " holds no file: nothing in \"" + scanPath +
                             "\" (read from " + m_baseFolder.string() + ") matched include=\"" + m_include +
                             "\" and exclude=\"" + m_exclude + "\" and was readable, not empty and not hidden.");
      }
      return true;
    }
    m_error = "The file list could not be written to " + output.string() + ".";
  } catch (const xmlstore::CXmlError& error) {
    m_error = "The file list could not be written to " + output.string() + ": " + error.what();
  }
  return false;
}

// The folder is passed on as text, not as a resolved path, because the listed names are built from
// that text; Resolve is used just for reaching the disk.
void CFileListGenerator::Scan(const std::string& folderText, bool recurse) {
  const fs::path folder = Resolve(folderText);
  // The scope object must live until the loop ends: nested calls have to find this folder in
  // m_walkPath, or a link back to it would recurse without end.
  platform::FolderWalkScope onPath(m_walkPath, folder);
  if (!onPath.entered()) return;
  for (const std::string& name : sortedNames(folder)) {
    std::error_code ec;
    // Links are followed: a link to a file is that file, a link to a folder that folder.
    const fs::file_status status = fs::status(folder / name, ec);
    const bool isFolder = fs::is_directory(status);
    if (!isFolder && !fs::is_regular_file(status)) continue;  // FIFOs, sockets, devices, dangling links
    // Testing before descending drops an excluded folder with everything below it. These rules see
    // the relative name, while the patterns in AddFile see the bare file name.
    if (IsEntryExcluded(MakeRelativeName(folderText, name), isFolder)) continue;
    if (!isFolder) {
      AddFile(name, folderText);
    } else if (recurse) {
      Scan(joined(folderText, name), true);
    }
  }
}

bool CFileListGenerator::IsEntryExcluded(const std::string& relativeName, bool folder) const {
  return folder ? m_config.IsDirectoryExcluded(relativeName) : m_config.IsFileExcluded(relativeName);
}

// False means the patterns did not select the name, and an exclude match beats an include match.
// True means selected, even when the file is then left out for another reason; Scan doesn't use
// the result.
bool CFileListGenerator::AddFile(const std::string& name, const std::string& folderText) {
  if (updater::MatchPattern(name, m_exclude) || !updater::MatchPattern(name, m_include)) return false;
  // This concerns files only: Scan still enters a folder whose name begins with a dot.
  if (name.front() == '.') return true;  // hidden
  const std::string relativeName = MakeRelativeName(folderText, name);
  if (!platform::isValidUtf8(relativeName)) {
    m_warnings.push_back("Left out, its name is not UTF-8: " + updater::withVisibleControls(relativeName));
    return true;
  }
  // XML has no way to write most control characters: one such name would spoil the list.
  if (updater::hasControlCharacter(relativeName)) {
    m_warnings.push_back("Left out, its name holds a control character: " + updater::withVisibleControls(relativeName));
    return true;
  }
  const fs::path full = Resolve(folderText) / name;
  // A file that cannot be read is left out at once: the publisher's tree is not in use.
  const std::string digest = CFileMD5(std::chrono::milliseconds(0)).GetMD5String(full);
  // Both an empty and an unreadable file arrive here without a digest, and only the unreadable one
  // earns a warning. The element is created further down, so a file left out leaves no partial
  // entry.
  if (digest.empty()) {
    const std::string reason = unreadableReason(full);
    if (!reason.empty()) m_warnings.push_back("Left out, it cannot be read (" + reason + "): " + relativeName);
    return true;
  }
  const updater::FileTimeText times = updater::fileTimeText(full);
  CXmlNodeWrapper element(m_root.InsertNode(-1, "file", xmlstore::kNodeElement));
  element.SetAttribute("name", relativeName);
  element.SetAttribute("hash", digest);
  element.SetAttribute("date", times.date);
  element.SetAttribute("time", times.time);
  element.SetAttribute("size", CFileSize().GetSizeString(full));
  const std::string version = platform::updater::GetFileVersionString(full);
  // Without `ver`, CFileListReader::NeedUpdate decides by size and hash instead.
  if (!version.empty()) element.SetAttribute("ver", version);
  ApplyRules(relativeName, element);
  return true;
}

// The per-file actions go in first, so those of the extension rule end up after them within a
// shared group. The extension is taken from the part after the last slash, so a dot in a folder
// name, as in "lib.d/tool", is not mistaken for one.
void CFileListGenerator::ApplyRules(const std::string& relativeName, CXmlNodeWrapper& element) const {
  CopyFileContent(relativeName, element);
  const std::size_t slash = relativeName.rfind('/');
  MergeExtensionRules(slash == std::string::npos ? relativeName : relativeName.substr(slash + 1), element);
}

// Only the children of the matching entry are copied; its attributes stay behind, so the name and
// hash already set are untouched.
void CFileListGenerator::CopyFileContent(const std::string& relativeName, CXmlNodeWrapper& element) const {
  CXmlNodeWrapper entry(firstChildWhere(configSection(m_config, "codecopy"), "file", "name", relativeName));
  if (!entry.IsValid()) return;
  for (pugi::xml_node child : entry.GetRef().node.children())
    element.InsertCopy(CXmlNodeWrapper(xmlstore::XmlNodeRef{entry.GetRef().document, child}), -1);
}

// The extension includes its dot and starts at the last one: "a.tar.gz" gives ".gz". A name
// without a dot gives "", which matches a rule whose `type` is empty or missing.
void CFileListGenerator::MergeExtensionRules(const std::string& name, CXmlNodeWrapper& element) const {
  const std::size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  CXmlNodeWrapper rule(firstChildWhere(configSection(m_config, "rules"), "file", "type", extension));
  if (!rule.IsValid()) return;
  const auto wrap = [&](pugi::xml_node node) {
    return CXmlNodeWrapper(xmlstore::XmlNodeRef{rule.GetRef().document, node});
  };
  for (pugi::xml_node section : rule.GetRef().node.children()) {
    if (section.type() != pugi::node_element) continue;
    // Groups are merged by name because the reader takes a single group of each name. If
    // `codecopy` gave a `post-action` holding A and the rule has one holding B, the result is one
    // `post-action` with A, then B; a second group would go unread.
    pugi::xml_node existing = element.GetRef().node.child(section.name());
    if (!existing) {
      element.InsertCopy(wrap(section), -1);
      continue;
    }
    CXmlNodeWrapper target(xmlstore::XmlNodeRef{element.GetRef().document, existing});
    for (pugi::xml_node child : section.children()) target.InsertCopy(wrap(child), -1);
  }
}
