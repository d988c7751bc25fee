#pragma once
// The files the main program reads and writes beside itself at start-up: the names of
// the scheme files, and the update file-list address in UpdateConfig.xml.

#include <filesystem>
#include <string>
#include <vector>

namespace app {

// Names of the regular files in `folder` (links followed), each cut at its last '.'
// ("cpp.xml" gives "cpp", "a.b.xml" "a.b", "README" "README", ".xml" ""), sorted.
// Sub-folders are skipped, duplicates kept; a missing or unreadable folder gives none,
// a failure while moving to the next entry ends the scan with what was found.
std::vector<std::string> scanSchemeNames(const std::filesystem::path& folder);

// Sets the attribute filelisturl of the element update (a child of the root) in the
// file and saves it indented as UTF-8 through a temporary file. A missing or malformed
// file, a file without root or update, and a file that cannot be written stay as they
// were; nothing is reported.
void writeUpdateFileListUrl(const std::filesystem::path& file, const std::string& url);

// The address of the product's update file list: "http://<update host>/qv/filelist_ae.xml".
std::string defaultFileListUrl();

}  // namespace app
