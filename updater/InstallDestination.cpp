/*
 * Opens the folder a file is about to be written into and hands it back held open, with the file's
 * final name. The target's links are resolved first, folderBelow turns the result into a relative
 * path, and that path is opened beneath the held installation folder. Each refusal returns nothing
 * and leaves its reason in `why`.
 */
#include "updater/InstallDestination.h"

#include "platform/AtomicFile.h"
#include "updater/UpdaterOwnFiles.h"

namespace fs = std::filesystem;

namespace updater {

namespace {

// The target's folder below the installation folder, as its path reads now: only a
// guide to where to open; the open beneath the held installation folder decides.
std::optional<fs::path> folderBelow(const fs::path& installFolder, const fs::path& target, std::error_code& ec) {
  const fs::path install = fs::canonical(installFolder, ec);
  if (ec) return std::nullopt;
  // Weakly canonical, because the folder may not exist yet when it is still to be made.
  const fs::path folder = fs::weakly_canonical(target.parent_path(), ec);
  if (ec) return std::nullopt;
  const fs::path relative = folder.lexically_relative(install);
  // For /opt/app, a folder /opt/app/bin gives "bin" and /opt/app itself gives ".", both accepted;
  // /opt/lib gives "../lib" and is refused.
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return relative;
}

}  // namespace

std::optional<InstallDestination> openInstallDestination(const fs::path& moduleFolder, const fs::path& installFolder,
                                                         const fs::path& target, bool createFolders, std::string& why) {
  std::error_code ec;
  const platform::HeldFolder install = platform::HeldFolder::open(installFolder, ec);
  if (!install.valid()) {
    why = "the installation folder could not be opened (" + ec.message() + ")";
    return std::nullopt;
  }
  const fs::path resolved = platform::resolveLinkedTarget(target, ec);
  const std::string name = resolved.filename().string();
  // folderBelow runs only if the links resolved, so the first error survives; a missing path with
  // no error then means the target lies outside.
  const std::optional<fs::path> relative = ec ? std::nullopt : folderBelow(installFolder, resolved, ec);
  if (!relative || name.empty() || name == "." || name == "..") {
    why = ec ? "its place could not be found (" + ec.message() + ")" : "it leads out of the installation folder";
    return std::nullopt;
  }
  InstallDestination destination{install.openBeneath(*relative, createFolders, ec), name};
  if (!destination.folder.valid()) {
    why = ec == std::errc::cross_device_link
              ? "it leads out of the installation folder"
              : "the folder " + (installFolder / *relative).string() + " could not be " +
                    (createFolders ? "made" : "opened") + " (" + ec.message() + ")";
    return std::nullopt;
  }
  // Asked of the opened folder rather than its path, so the answer concerns the folder that will
  // be written to.
  if (UpdaterOwnFiles(moduleFolder, installFolder).ownsEntry(destination.folder, name)) {
    why = "it is one of the updater's own files (its records, backups, downloads or settings)";
    return std::nullopt;
  }
  return destination;
}

}  // namespace updater
