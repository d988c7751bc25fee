#include "tests/updater/FileListToolsTesting.h"

#include "updater/CFileListGenerator.h"
#include "updater/CUpdateConfig.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace toolstest {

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

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void writeFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

std::string ListEntry::attribute(const std::string& name) const {
  for (const auto& [key, value] : attributes)
    if (key == name) return value;
  return "";
}

std::vector<ListEntry> readEntries(const fs::path& list) {
  pugi::xml_document document;
  std::vector<ListEntry> entries;
  if (!document.load_file(list.c_str(), pugi::parse_default | pugi::parse_comments)) return entries;
  for (pugi::xml_node file : document.document_element().children("file")) {
    ListEntry entry;
    for (pugi::xml_attribute attribute : file.attributes())
      entry.attributes.emplace_back(attribute.name(), attribute.value());
    std::ostringstream inner;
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

void FileListToolsFixture::writeConfig(const std::string& filelistAttributes, const std::string& moreContent) {
  writeFile(m_module / "UpdateConfig.xml", "<?xml version='1.0' encoding='UTF-8'?>\n<updateconfig><filelist " +
                                               filelistAttributes + "/>" + moreContent + "</updateconfig>");
}

bool FileListToolsFixture::generate(std::string* error) {
  CUpdateConfig config(m_module / "UpdateConfig.xml");
  CFileListGenerator generator(config, m_module);
  const bool done = generator.Generate();
  if (error) *error = generator.Error();
  return done;
}

}  // namespace toolstest
