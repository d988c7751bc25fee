#pragma once
// Where a file of an installation is written, found and checked at the moment of writing:
// the folder it goes in is opened beneath the installation folder and held by its
// descriptor, the file is then written inside that held folder, and a folder or name
// that is one of the updater's own (UpdaterOwnFiles.h) is refused. Links made after a
// file list was read (its pre-actions run commands) therefore cannot lead a write out of
// the installation or into the updater's records.

#include "platform/HeldFolder.h"

#include <filesystem>
#include <optional>
#include <string>

namespace updater {

struct InstallDestination {
  platform::HeldFolder folder;
  std::string name;  // the file's name in `folder`
};

// Opens the folder of `target`, a path in `installFolder`, as a write meets it now: the
// target's chain of links followed, its folders made when `createFolders`. Nothing, and
// `why` says so, when that leads out of the installation folder or to a file or folder
// of the updater, whose own folder is `moduleFolder`.
std::optional<InstallDestination> openInstallDestination(const std::filesystem::path& moduleFolder,
                                                         const std::filesystem::path& installFolder,
                                                         const std::filesystem::path& target, bool createFolders,
                                                         std::string& why);

}  // namespace updater
