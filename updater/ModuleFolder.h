#pragma once
// The updater's own folder: where UpdateConfig.xml, the downloaded file list, the
// backup database and the UpdateBackup folder live. Read once from the executable's
// path, so it stays right after the updater has replaced its own file (the link then
// reads "updater (deleted)"). Tests point it at a scratch folder.

#include <filesystem>

namespace updater {

std::filesystem::path moduleFolder();
// An empty path goes back to the executable's folder.
void setModuleFolder(const std::filesystem::path& folder);

}  // namespace updater
