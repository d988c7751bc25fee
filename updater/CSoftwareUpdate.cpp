#include "updater/CSoftwareUpdate.h"

#include "platform/AtomicFile.h"
#include "platform/FolderRemoval.h"
#include "platform/PathConfinement.h"
#include "platform/TemporaryFile.h"
#include "platform/WorkerThreads.h"
#include "updater/CActionRunner.h"
#include "updater/CBackupDB.h"
#include "updater/CFileListReader.h"
#include "updater/CFileMD5.h"
#include "updater/CHttpDownloader.h"
#include "updater/DownloadTarget.h"
#include "updater/FileListSignature.h"
#include "updater/InstallDestination.h"
#include "updater/ModuleFolder.h"
#include "updater/MoveIntoPlace.h"
#include "updater/RunFailures.h"
#include "updater/StaleTemporaries.h"
#include "updater/UpdaterOwnFiles.h"
#include "updater/UserMessages.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/stat.h>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Names in a file list may use either separator; here only '/' separates.
std::string localName(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

std::string withoutTrailingSeparator(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

// The permission bits of an existing file; 0600 when they cannot be read.
mode_t fileMode(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return S_IRUSR | S_IWUSR;
  return status.st_mode & 07777;
}

// The permission bits of an open file; 0600 when they cannot be read.
mode_t descriptorMode(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return S_IRUSR | S_IWUSR;
  return status.st_mode & 07777;
}

}  // namespace

CSoftwareUpdate::CSoftwareUpdate(std::string name, std::string updateUrl, std::string installPath, std::string iconFile,
                                 std::string publicKey, updater::UserMessages* messages)
    : m_name(std::move(name)),
      m_updateUrl(std::move(updateUrl)),
      m_installPath(withoutTrailingSeparator(std::move(installPath))),
      m_iconFile(std::move(iconFile)),
      m_publicKey(std::move(publicKey)),
      m_messages(messages) {
  std::error_code ec;
  // Missing folders are made one level deep; a failure shows later, when a file needs them.
  fs::create_directory(BackupFolder(), ec);
  // A relative (or empty) installation folder would be taken from wherever the updater
  // was started: such a product is never touched.
  if (!HasUsableInstallPath()) return;
  m_downloadFolder = updater::downloadFolderPath(m_installPath);
  fs::create_directory(m_downloadFolder, ec);
}

bool CSoftwareUpdate::HasUsableInstallPath() const { return fs::path(m_installPath).is_absolute(); }

CSoftwareUpdate::~CSoftwareUpdate() {
  // A joinable thread is detached by its destructor; the owner joins before deleting.
  ClearEntries();
}

fs::path CSoftwareUpdate::ModuleFolder() { return updater::moduleFolder(); }

fs::path CSoftwareUpdate::BackupFolder() { return updater::backupFolderPath(updater::moduleFolder()); }

fs::path CSoftwareUpdate::TemporaryRecord() { return updater::temporaryRecordPath(updater::moduleFolder()); }

void CSoftwareUpdate::ClearEntries() { m_entries.clear(); }

bool CSoftwareUpdate::CheckUpdate() {
  ClearEntries();
  m_checkError.clear();
  m_checkResult = CheckResult::ListUnusable;
  if (!HasUsableInstallPath()) {
    m_checkError = "its installation folder \"" + m_installPath + "\" is not an absolute path";
    return false;
  }
  // The list and its signature go to temporary files of this check, written through their
  // descriptors: no name beside the updater is written, so neither a link left there nor
  // another run reading its own list can be met.
  const platform::TemporaryFile listFile(platform::temporaryFolder(), "filelist", ".xml");
  const platform::TemporaryFile signatureFile(platform::temporaryFolder(), "filelist", ".xml.sig");
  if (!listFile.valid() || !signatureFile.valid()) {
    const std::error_code& error = listFile.valid() ? signatureFile.error() : listFile.error();
    m_checkError = "no temporary file for its file list could be made in " + platform::temporaryFolder().string() +
                   " (" + error.message() + ")";
    return false;
  }
  if (DownloadFileList(listFile, signatureFile)) {
    CFileListReader reader(m_messages);
    reader.SetInstallPath(m_installPath);
    std::string address, port, path;
    if (reader.Parse(listFile.path(), address, port, path)) {
      m_server = address;
      m_port = port;
      m_path = path;
      m_changeLog = reader.GetChangeLog();
      m_entries = reader.TakeEntries();
      m_checkResult = m_entries.empty() ? CheckResult::NothingToUpdate : CheckResult::Updates;
    } else {
      m_checkError = "the file list is not usable, or it says update=\"false\"";
    }
  }
  return m_checkResult == CheckResult::Updates;
}

bool CSoftwareUpdate::DownloadFileList(const platform::TemporaryFile& listFile,
                                       const platform::TemporaryFile& signatureFile) {
  try {
    // Nothing larger than the reader would take is written to disk in the first place.
    net::HttpDownloadOptions listOptions = m_downloadOptions;
    listOptions.maximumSize = CFileListReader::kMaxListBytes;
    CHttpDownloader listDownloader(m_messages, listOptions);
    if (!listDownloader.DownloadUrl(m_updateUrl, listFile.descriptor(), listFile.path())) {
      m_checkResult = CheckResult::ListUnreachable;
      m_checkError = listDownloader.LastError();
      return false;
    }
    if (m_publicKey.empty()) return true;
    // A product with a key uses nothing of a list whose signature does not verify.
    // A missing signature is told below, in one message, not as a failed download.
    net::HttpDownloadOptions signatureOptions = m_downloadOptions;
    signatureOptions.maximumSize = updater::kMaxSignatureBytes;
    CHttpDownloader signatureDownloader(nullptr, signatureOptions);
    const std::string signatureAddress = updater::signatureUrl(m_updateUrl);
    std::string why;
    const bool signatureFetched =
        signatureDownloader.DownloadUrl(signatureAddress, signatureFile.descriptor(), signatureFile.path());
    if (!signatureFetched) {
      why = "Its signature could not be downloaded from " + signatureAddress + ": " + signatureDownloader.LastError() +
            ".";
    } else if (updater::verifyFileListSignature(listFile.path(), signatureFile.path(), m_publicKey, why)) {
      return true;
    }
    m_checkResult = CheckResult::ListRefused;
    m_checkError = why;
    const std::string refusal =
        signatureFetched ? "does not match the signature published with it" : "is not signed by its publisher";
    const std::string whose = m_name.empty() ? std::string() : " of " + m_name;
    updater::tell(m_messages,
                  {"The file list" + whose + " (" + m_updateUrl + ") " + refusal + ": nothing of it is used.\n" + why,
                   updater::MessageButtons::Ok, updater::MessageIcon::Error, true});
    return false;
  } catch (const std::exception& error) {
    m_checkError = error.what();
    return false;
  }
}

bool CSoftwareUpdate::StartUpdate(ItemProgress itemProgress, Notice step, Notice finished) {
  m_itemProgress = std::move(itemProgress);
  m_step = std::move(step);
  m_finished = std::move(finished);
  m_bSucceeded = true;
  m_workerEnded = false;
  if (auto thread = platform::tryStartThread([this] { return boost::thread([this] { Run(); }); })) {
    m_thread = std::move(*thread);
    return true;
  }
  // The run ends before it began, as a failed one: the controller is told, and leaves its
  // busy state.
  m_workerEnded = true;
  Fail("The update" + (m_name.empty() ? std::string() : " of " + m_name) +
       " could not start: the system gives no thread to run it on.");
  if (m_finished) m_finished();
  return false;
}

void CSoftwareUpdate::Interrupt() { m_thread.interrupt(); }

bool CSoftwareUpdate::Join(int milliseconds) {
  if (!m_thread.joinable()) return true;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (milliseconds >= 0 && !m_workerEnded) {
    if (std::chrono::steady_clock::now() >= limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  m_thread.join();
  return true;
}

void CSoftwareUpdate::Run() {
  struct EndMark {
    std::atomic<bool>& ended;
    ~EndMark() { ended = true; }
  } endMark{m_workerEnded};
  try {
    for (auto& entry : m_entries) UpdateEntry(*entry);
  } catch (const boost::thread_interrupted&) {
    // Stopped on request: the controller knows, and reports nothing more.
    return;
  } catch (...) {
    // Any other failure still ends the run, so the controller leaves its busy state.
    m_bSucceeded = false;
  }
  if (m_finished) m_finished();
}

void CSoftwareUpdate::RunActions(const std::vector<UpdateAction>& actions) {
  if (actions.empty()) return;
  CActionRunner runner(m_installPath, m_messages);
  // Action results are not examined: a failed action does not stop the entry.
  for (const auto& action : actions) runner(action);
}

void CSoftwareUpdate::Fail(const std::string& text) {
  m_bSucceeded = false;
  if (m_failures != nullptr) {
    m_failures->Add(text);
  } else {
    updater::tell(m_messages, {text, updater::MessageButtons::Ok, updater::MessageIcon::Error, true});
  }
}

std::string CSoftwareUpdate::RemoteAddress(const UpdateFileEntry& entry) const {
  return "http://" + m_server + (m_port.empty() ? "" : ":" + m_port) + m_path + entry.name;
}

void CSoftwareUpdate::UpdateEntry(UpdateFileEntry& entry) {
  boost::this_thread::interruption_point();
  RunActions(entry.preActions);
  boost::this_thread::interruption_point();

  std::optional<updater::DownloadTarget> downloaded;
  std::string failure;
  if (!DownloadFile(entry, downloaded, failure)) {
    if (failure.empty()) {
      m_bSucceeded = false;  // skipped as the list asks: nothing went wrong
    } else {
      Fail(failure);
    }
    return;
  }
  boost::this_thread::interruption_point();

  // The digest from the list is compared exactly: an upper-case digest never matches.
  if (CFileMD5().GetMD5StringOf(downloaded->descriptor()) != entry.hash) {
    Fail(entry.name + " was not installed: the file downloaded from " + RemoteAddress(entry) +
         " does not have the digest its list gives.");
    return;
  }
  std::string why;
  if (!InstallFile(entry, *downloaded, why)) {
    Fail(entry.name + " could not be put in place in " + m_installPath + ": " + why + ".");
    return;
  }
  boost::this_thread::interruption_point();
  RunActions(entry.postActions);
  boost::this_thread::interruption_point();
  if (m_step) m_step();
}

bool CSoftwareUpdate::DownloadFile(const UpdateFileEntry& entry, std::optional<updater::DownloadTarget>& file,
                                   std::string& failure) {
  const std::string remotePath = m_path + entry.name;
  const std::string name = localName(entry.name);
  const fs::path installFolder(m_installPath);
  const fs::path target = installFolder / name;

  // Nothing is written outside the installation; the download folder keeps its own
  // (DownloadTarget.h).
  if (!platform::isPathInside(installFolder, target)) {
    failure = "The file list names a file outside the installation folder: " + entry.name;
    return false;
  }
  std::error_code ec;
  if (fs::exists(fs::symlink_status(target, ec)) && entry.skipIfExists) return false;

  // Made now, after the pre-actions: no link they left on the way is followed.
  std::string why;
  std::optional<updater::DownloadTarget> made =
      updater::DownloadTarget::create(installFolder, fs::path(name).lexically_normal(), why);
  if (!made) {
    failure = entry.name + " could not be downloaded: " + why + ".";
    return false;
  }
  file.emplace(std::move(*made));
  m_curSize = entry.size;
  m_curRow = entry.listRow;
  // The list's `url` element has no scheme: files come over http, vouched for by their digests.
  net::HttpDownloadOptions options = m_downloadOptions;
  options.secure = false;
  // A server cannot fill the disk past the size the list gives the file (0 for an empty
  // file, and for an entry without a size, which the reader never lets through).
  options.maximumSize = static_cast<std::uint64_t>(std::max<std::int64_t>(entry.size, 0));
  CHttpDownloader downloader(nullptr, options);
  downloader.SetProgressCallback([this](std::uint64_t received) { OnDownloadProgress(received); });
  if (downloader.Download(m_server, m_port, remotePath, file->descriptor(), file->path())) return true;
  failure = entry.name + " could not be downloaded from " + RemoteAddress(entry) + ": " + downloader.LastError() + ".";
  file.reset();
  return false;
}

void CSoftwareUpdate::OnDownloadProgress(std::uint64_t received) {
  // A stop (Cancel, "exit") does not wait for the rest of a large file.
  boost::this_thread::interruption_point();
  // A listed size of 0 gives no percentage.
  if (!m_itemProgress || m_curSize <= 0) return;
  const std::uint64_t size = static_cast<std::uint64_t>(m_curSize);
  const std::uint64_t percent = received >= size ? 100 : received * 100 / size;
  m_itemProgress(m_curRow, static_cast<int>(percent));
}

bool CSoftwareUpdate::InstallFile(const UpdateFileEntry& entry, updater::DownloadTarget& downloaded, std::string& why) {
  const fs::path target = fs::path(m_installPath) / localName(entry.name);
  std::error_code ec;
  const bool replace = fs::exists(fs::symlink_status(target, ec));
  // Checked now, on the folder the file goes in, not on the names the list gave: its
  // pre-actions ran since. A new file's folders are made only now that there is a whole
  // file to put there.
  const std::optional<updater::InstallDestination> destination =
      updater::openInstallDestination(ModuleFolder(), m_installPath, target, !replace, why);
  if (!destination) return false;
  if (replace && !BackUpFile(entry, target, why)) return false;
  // The new file takes the replaced file's mode; a new file keeps the one it was made with.
  const mode_t mode = replace ? fileMode(target) : descriptorMode(downloaded.descriptor());
  if (!updater::moveIntoPlace(downloaded, destination->folder, destination->name, mode, TemporaryRecord(), ec)) {
    why = ec.message();
    return false;
  }
  return true;
}

bool CSoftwareUpdate::BackUpFile(const UpdateFileEntry& entry, const fs::path& target, std::string& why) {
  std::error_code ec;
  if (!fs::is_regular_file(target, ec)) {
    why = "the installed file is not a regular file";
    return false;
  }
  const mode_t mode = fileMode(target);

  // The backup copy: a new file of its own (unique among all workers), never re-created,
  // made in the backup folder itself (a link in its place is not followed) and examined
  // through its descriptor.
  std::error_code held;
  const platform::HeldFolder module = platform::HeldFolder::open(ModuleFolder(), held);
  const platform::HeldFolder backups =
      module.valid() ? module.openWithoutLinks(updater::kBackupFolderName, true, held) : platform::HeldFolder();
  if (!backups.valid()) {
    why = "no backup copy could be made in " + BackupFolder().string() + " (" + held.message() + ")";
    return false;
  }
  platform::TemporaryFile backup(backups, "bak", ".tmp");
  if (!backup.valid()) {
    why = "no backup copy could be made in " + BackupFolder().string() + " (" + backup.error().message() + ")";
    return false;
  }
  struct stat copied {};
  if (!platform::copyFileToDescriptor(target, backup.descriptor(), ec) || ::fchmod(backup.descriptor(), mode) != 0 ||
      ::fstat(backup.descriptor(), &copied) != 0) {
    const std::string reason = ec ? ec.message() : std::strerror(errno);
    why = "the installed file could not be copied to " + backup.path().string() + " (" + reason + ")";
    return false;
  }
  const std::string hash = CFileMD5().GetMD5StringOf(backup.descriptor());
  const std::int64_t size = copied.st_size;
  if (!backup.close()) {
    why = "the installed file could not be copied to " + backup.path().string() + " (" + backup.error().message() + ")";
    return false;
  }
  // The copy must be whole: its size that of the target, and a digest for any content.
  if (size != static_cast<std::int64_t>(fs::file_size(target, ec)) || ec || (hash.empty() && size > 0)) {
    why = "its backup copy " + backup.path().string() + " is not whole";
    return false;
  }
  try {
    // No file is replaced without its backup row.
    if (!CBackupDB::AddSharedBackupFile(entry.name, hash, size, backup.path().filename().string(), m_installPath)) {
      why = "its backup could not be recorded in the backup database";
      return false;
    }
  } catch (const std::exception& error) {
    why = std::string("its backup could not be recorded in the backup database (") + error.what() + ")";
    return false;
  }
  backup.release();
  return true;
}

void CSoftwareUpdate::RemoveDownloadFolder() {
  if (m_downloadFolder.empty()) return;
  std::error_code ec;
  // Removed in the held installation folder: a link in its place, or anywhere in it, is
  // removed itself, never followed.
  const platform::HeldFolder install = platform::HeldFolder::open(m_installPath, ec);
  if (install.valid()) platform::removeTreeAt(install.descriptor(), updater::kDownloadFolderName, ec);
}
