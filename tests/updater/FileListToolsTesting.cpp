/*
 * Runs the file-list generator over a scratch module folder and reads back what it wrote. A test
 * writes UpdateConfig.xml with writeConfig, calls generate or generateUnprivileged, and then
 * inspects the list through readEntries or shell commands. The unprivileged run forks, drops root
 * where it has it, and sends the warnings back through a pipe. As root,
 * useModuleFolderOthersCanReach has to come before anything is written, because it points m_module
 * at a different folder.
 */
#include "tests/updater/FileListToolsTesting.h"

#include "platform/TemporaryFile.h"
#include "updater/CFileListGenerator.h"
#include "updater/CUpdateConfig.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <grp.h>
#include <pugixml.hpp>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace toolstest {

// Reads to the end of the output before pclose, so the command is not cut off while still writing.
// A command ended by a signal gives -1; if popen fails, `status` keeps its old value.
std::string shell(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> buffer{};
  for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
    output.append(buffer.data(), got);
  const int raw = ::pclose(pipe);
  if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

// A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void writeFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Answers the first match; an absent attribute and an empty one look the same.
std::string ListEntry::attribute(const std::string& name) const {
  for (const auto& [key, value] : attributes)
    if (key == name) return value;
  return "";
}

std::vector<ListEntry> readEntries(const fs::path& list) {
  pugi::xml_document document;
  std::vector<ListEntry> entries;
  // The default parse drops comments; they are kept here so that `inner` shows them. A list that
  // cannot be loaded gives no entries, just like one without files.
  if (!document.load_file(list.c_str(), pugi::parse_default | pugi::parse_comments)) return entries;
  for (pugi::xml_node file : document.document_element().children("file")) {
    ListEntry entry;
    for (pugi::xml_attribute attribute : file.attributes())
      entry.attributes.emplace_back(attribute.name(), attribute.value());
    std::ostringstream inner;
    // Raw format adds no indentation or line breaks, so tests can compare `inner` as exact text.
    for (pugi::xml_node child : file.children()) child.print(inner, "", pugi::format_raw);
    entry.inner = inner.str();
    entries.push_back(entry);
  }
  return entries;
}

std::vector<std::string> namesOf(const std::vector<ListEntry>& entries) {
  std::vector<std::string> names;
  for (const ListEntry& entry : entries) names.push_back(entry.attribute("name"));
  return names;
}

void FileListToolsFixture::SetUp() { m_module = qvtest::freshFolder(); }

void FileListToolsFixture::TearDown() {
  std::error_code ec;
  // Removes just the folder made by useModuleFolderOthersCanReach. The error code keeps a failed
  // removal from throwing.
  if (!m_ownModuleFolder.empty()) fs::remove_all(m_ownModuleFolder, ec);
}

std::optional<std::string> FileListToolsFixture::useModuleFolderOthersCanReach() {
  if (::geteuid() != 0) return std::nullopt;  // the child is this user: the scratch folder will do
  // The clone may lie below a folder only root enters (/root is 0700 on Debian).
  const fs::path base = fs::weakly_canonical(platform::temporaryFolder());
  // Each folder up to the root needs the search bit for others: for /tmp that means /tmp and then
  // /. The root is its own parent, which ends the loop.
  for (fs::path folder = base;; folder = folder.parent_path()) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0)
      return "an unprivileged user cannot enter " + folder.string() + ", above the temporary folder";
    if (folder == folder.parent_path()) break;
  }
  // mkdtemp replaces the X's in place, so the pattern must be writable and afterwards holds the
  // real path.
  std::string pattern = (base / "qv-unprivileged-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return "no folder can be made in " + base.string();
  m_ownModuleFolder = pattern;
  m_module = m_ownModuleFolder;
  return std::nullopt;
}

void FileListToolsFixture::writeConfig(const std::string& filelistAttributes, const std::string& moreContent) {
  writeFile(m_module / "UpdateConfig.xml", "<?xml version='1.0' encoding='UTF-8'?>\n<updateconfig><filelist " +
                                               filelistAttributes + "/>" + moreContent + "</updateconfig>");
}

// Error and warnings are handed over whether or not generation succeeded.
bool FileListToolsFixture::generate(std::string* error, std::vector<std::string>* warnings) {
  CUpdateConfig config(m_module / "UpdateConfig.xml");
  CFileListGenerator generator(config, m_module);
  const bool done = generator.Generate();
  if (error) *error = generator.Error();
  if (warnings) *warnings = generator.Warnings();
  return done;
}

std::optional<std::vector<std::string>> FileListToolsFixture::generateUnprivileged() {
  constexpr uid_t kNobody = 65534;
  int channel[2];
  if (::pipe(channel) != 0) return std::nullopt;
  if (::geteuid() == 0) {
    // The child writes the list into the module folder as nobody.
    std::error_code ec;
    // mkdtemp creates its folder as 0700, which would keep nobody out.
    fs::permissions(m_module, fs::perms::all, ec);
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    // Groups go before the user id, since a process that has given up root may no longer change
    // them. Setting the real, effective and saved ids together leaves no way back to root.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                             ::setresuid(kNobody, kNobody, kNobody) != 0)) {
      ::_exit(2);
    }
    std::vector<std::string> warnings;
    // The child leaves through _exit on each path, so it neither runs the fixture's TearDown nor
    // flushes stdio buffers copied from the parent.
    const bool done = generate(nullptr, &warnings);
    std::string text;
    for (const std::string& warning : warnings) text += warning + '\n';
    // A write to a pipe may take just part of the text, so the loop goes on from where it stopped.
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t written = ::write(channel[1], text.data() + at, text.size() - at);
      if (written <= 0) ::_exit(3);
      at += static_cast<std::size_t>(written);
    }
    ::_exit(done ? 0 : 1);
  }
  ::close(channel[1]);
  // The parent has closed its own write end, otherwise read would not see the end. It drains the
  // pipe before waitpid, because a child with more text than the pipe holds would block and not
  // exit.
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  ::close(channel[0]);
  int status = 0;
  // After a failed fork the read loop ends at once and this returns nothing. So do exit codes 1
  // (Generate failed), 2 (root not dropped) and 3 (pipe write failed).
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  std::vector<std::string> warnings;
  // Warnings travel one per line, so one with a line break inside would come back as two.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) warnings.push_back(line);
  return warnings;
}

}  // namespace toolstest
