#pragma once
// The date and time texts of a file list entry: the file's last-write time in local time,
// as "2009-9-20" and "9:5:7" (plain decimal numbers, no leading zeros, whatever the
// locale). Both are "" when the file cannot be opened. Any thread.

#include <filesystem>
#include <string>

namespace updater {

struct FileTimeText {
  std::string date;
  std::string time;
};

FileTimeText fileTimeText(const std::filesystem::path& path);

}  // namespace updater
