#include "updater/CDoUpdate.h"

#include "platform/DesktopServices.h"
#include "platform/Registry.h"
#include "updater/BackupLeftovers.h"
#include "updater/CBackupDB.h"
#include "updater/CUpdateConfig.h"
#include "updater/ModuleFolder.h"
#include "updater/Rollback.h"
#include "updater/ScriptFolder.h"
#include "updater/StaleTemporaries.h"
#include "updater/UpdaterOwnFiles.h"
#include "updater/UserMessages.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <exception>
#include <iostream>

namespace {

constexpr const char* kProductListKey = "Software\\BWK Software\\Updater\\SoftwareList";
// How long Stop waits for the workers between two turns of the event loop.
constexpr int kJoinSliceMilliseconds = 20;

// The names of the required values a product's registry entry lacks, comma separated.
std::string missingValues(const std::vector<std::pair<const char*, std::string>>& values) {
  std::string missing;
  for (const auto& [name, value] : values) {
    if (!value.empty()) continue;
    missing += (missing.empty() ? "" : ", ") + std::string(name);
  }
  return missing;
}

}  // namespace

CDoUpdate& CDoUpdate::Instance() {
  static CDoUpdate controller;
  return controller;
}

CDoUpdate::CDoUpdate() = default;

CDoUpdate::~CDoUpdate() {
  ++m_run;
  for (auto& item : m_items) item->Interrupt();
  ClearItems();
}

void CDoUpdate::ClearItems() {
  // No product is deleted while its worker runs.
  for (auto& item : m_items) item->Join();
  m_items.clear();
}

std::vector<std::unique_ptr<CSoftwareUpdate>> CDoUpdate::ReadProducts(bool nameIncomplete) const {
  using platform::RegistryHive;
  using platform::RegistryKey;
  std::vector<std::unique_ptr<CSoftwareUpdate>> products;
  const RegistryKey list = RegistryKey::open(RegistryHive::LocalMachine, kProductListKey);
  // The list key is opened with write access: a key the user may not write gives no products.
  if (!list.isOpen() || !list.isWritable()) return products;
  for (const std::string& subKey : list.subKeyNames()) {
    const RegistryKey product =
        RegistryKey::open(RegistryHive::LocalMachine, std::string(kProductListKey) + "\\" + subKey);
    if (!product.isOpen() || !product.isWritable()) continue;
    const std::string name = product.readString("Name").value_or("");
    const std::string url = product.readString("UpdateURL").value_or("");
    const std::string installPath = product.readString("InstallPath").value_or("");
    const std::string iconFile = product.readString("IconFile").value_or("");
    const std::string missing =
        missingValues({{"Name", name}, {"UpdateURL", url}, {"InstallPath", installPath}, {"IconFile", iconFile}});
    if (!missing.empty()) {
      if (!nameIncomplete) continue;
      // Said where a publisher testing a registration looks: the product is silently absent otherwise.
      std::cerr << "Updater: the product \"" << subKey << "\" is left out, its registry entry has no " << missing
                << " (" << kProductListKey << "\\" << subKey << ")\n";
      continue;
    }
    products.push_back(std::make_unique<CSoftwareUpdate>(name, url, installPath, iconFile,
                                                         product.readString("PublicKey").value_or(""), m_messages));
    products.back()->SetDownloadOptions(m_downloadOptions);
  }
  return products;
}

bool CDoUpdate::LoadSoftwareList() {
  if (m_bBusy) return !m_items.empty();
  ClearItems();
  // Checks run one after the other; a product without updates is dropped.
  std::vector<std::unique_ptr<CSoftwareUpdate>> checked = ReadProducts(true);
  m_lastCheckMissedAServer = false;
  m_lastCheckRefusedAList = false;
  m_lastCheckUnconfigured = false;
  for (auto& product : checked) {
    if (product->CheckUpdate()) {
      m_items.push_back(std::move(product));
    } else {
      NoteCheckOf(*product);
    }
  }
  m_lastCheckReport = m_items.empty() ? DescribeEmptyCheck(checked) : std::string();
  return !m_items.empty();
}

void CDoUpdate::NoteCheckOf(const CSoftwareUpdate& product) {
  if (product.GetCheckResult() == CSoftwareUpdate::CheckResult::ListUnreachable) m_lastCheckMissedAServer = true;
  if (product.GetCheckResult() == CSoftwareUpdate::CheckResult::ListRefused) m_lastCheckRefusedAList = true;
}

updater::ExitStatus CDoUpdate::EmptyCheckStatus() const {
  if (m_lastCheckUnconfigured) return updater::kExitFailed;
  // A refused list may be an attack on the product: it outranks a server that was down.
  if (m_lastCheckRefusedAList) return updater::kExitListRefused;
  return m_lastCheckMissedAServer ? updater::kExitServerUnreachable : updater::kExitDone;
}

std::string CDoUpdate::DescribeCheckOf(const CSoftwareUpdate& product) {
  using Result = CSoftwareUpdate::CheckResult;
  // A product without a name (a check-only run beside no program that names itself) is the
  // only one: its line needs none.
  const std::string name = product.GetName().empty() ? "Updater: " : "Updater: " + product.GetName() + ": ";
  const std::string where = " (" + product.GetUpdateUrl() + "): " + product.GetCheckError() + "\n";
  switch (product.GetCheckResult()) {
    case Result::ListUnreachable:
      return name + "the update server could not be reached" + where;
    case Result::ListUnusable:
      return name + "its file list was not used" + where;
    case Result::ListRefused:
      return name + "its file list was refused, nothing of it is used" + where;
    case Result::Updates:
      return name + "updates are available.\n";
    default:
      return name + "up to date.\n";
  }
}

std::string CDoUpdate::DescribeEmptyCheck(const std::vector<std::unique_ptr<CSoftwareUpdate>>& checked) const {
  if (checked.empty()) return "Updater: nothing to update, no complete product is registered.\n";
  std::string lines;
  for (const auto& product : checked) lines += DescribeCheckOf(*product);
  switch (EmptyCheckStatus()) {
    case updater::kExitListRefused:
      return lines + "Updater: no update, a file list was refused.\n";
    case updater::kExitServerUnreachable:
      return lines + "Updater: no update, an update server could not be reached.\n";
    default:
      return lines + "Updater: nothing to update.\n";
  }
}

void CDoUpdate::RemoveDownloadLeftovers() {
  if (m_bBusy) return;
  for (auto& product : ReadProducts(false)) product->RemoveDownloadFolder();
}

void CDoUpdate::KeepOnly(std::size_t index) {
  if (m_bBusy || index >= m_items.size()) return;
  for (auto& item : m_items) item->Join();
  // Those after the index first, then those before it.
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index) + 1, m_items.end());
  m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string CDoUpdate::GetChangeLog() const {
  std::string log;
  for (const auto& item : m_items) log += "====" + item->GetName() + "====\r\n" + item->GetChangeLog() + "\r\n";
  return log;
}

void CDoUpdate::UpdateAll() {
  // After a finished run the list is empty: OK then starts nothing.
  if (m_bBusy || m_items.empty()) return;
  m_bAllSucceeded = true;
  m_finishedCount = 0;
  m_bBusy = true;
  const unsigned run = ++m_run;
  m_failures.Begin(m_messages);
  updater::removeStaleScripts();
  updater::removeUnlistedBackupCopies(CSoftwareUpdate::ModuleFolder());
  updater::removeRecordedTemporaries(CSoftwareUpdate::TemporaryRecord());
  for (auto& item : m_items) {
    item->RemoveDownloadFolder();
    item->SetFailureReport(&m_failures);
  }
  // The run's first backup copy opens its group in the database beside the updater.
  CBackupDB::SetSharedFolder(CSoftwareUpdate::ModuleFolder());
  CBackupDB::BeginSharedRun();
  for (auto& item : m_items) {
    item->StartUpdate(
        m_itemProgress, [this] { OnItemStep(); }, [this, run] { OnItemFinished(run); });
  }
}

void CDoUpdate::OnItemStep() {
  if (m_step) m_step();
}

void CDoUpdate::OnItemFinished(unsigned run) {
  // Exactly one worker, the last, goes on.
  if (m_finishedCount.fetch_add(1) + 1 != static_cast<int>(m_items.size())) return;
  bool all = true;
  for (const auto& item : m_items) all = all && item->Succeeded();
  m_bAllSucceeded = all;
  // The rest happens on the GUI thread: this worker never waits there and deletes nothing.
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) {
    m_bBusy = false;
    return;
  }
  // Busy until the GUI thread takes the completion: a check let in before that would load
  // a list that the completion then clears.
  std::weak_ptr<int> alive = m_lifetime;
  QMetaObject::invokeMethod(
      application,
      [this, alive, run] {
        if (!alive.expired()) OnRunCompleted(run);
      },
      Qt::QueuedConnection);
}

void CDoUpdate::OnRunCompleted(unsigned run) {
  // A run that Stop took over, or that a later run replaced, reports nothing more.
  if (run != m_run || m_stopping) return;
  m_bBusy = false;
  // Every worker has ended: what the successful products downloaded is no longer needed.
  for (auto& item : m_items)
    if (item->Succeeded()) item->RemoveDownloadFolder();
  TellLaterFailures();
  if (m_finished) m_finished();
  if (run != m_run) return;  // the callback started a new run
  ClearItems();
}

void CDoUpdate::TellLaterFailures() {
  m_lastRunFailures = m_failures.Listing();
  const std::string summary = m_failures.TakeSummary();
  if (!summary.empty())
    updater::tell(m_messages, {summary, updater::MessageButtons::Ok, updater::MessageIcon::Error, true});
}

void CDoUpdate::WaitForWorkers() {
  for (auto& item : m_items) {
    // Workers may be waiting for a box that shows on this thread: keep the loop turning.
    while (!item->Join(kJoinSliceMilliseconds)) QCoreApplication::processEvents();
  }
}

void CDoUpdate::Stop() {
  if (!m_bBusy || m_stopping) return;
  m_stopping = true;
  for (auto& item : m_items) item->Interrupt();
  WaitForWorkers();
  TellLaterFailures();
  const bool finished = m_finishedCount.load() == static_cast<int>(m_items.size());
  ++m_run;  // a completion posted meanwhile is dropped
  const int group = CBackupDB::GetSharedRunGroup();
  // Only what this run replaced is undone; a run that backed nothing up opened no group.
  if (!finished && group >= 0) {
    try {
      const std::vector<std::string> kept = updater::RollbackGroup(group, CSoftwareUpdate::ModuleFolder());
      if (!kept.empty()) {
        std::string text = "These files could not be restored; their backup copies are kept:";
        for (const auto& path : kept) text += "\n" + path;
        updater::tell(m_messages, {text, updater::MessageButtons::Ok, updater::MessageIcon::Warning, true});
      }
    } catch (const std::exception& error) {
      // A database that cannot be read must not end the updater.
      updater::tell(m_messages, {error.what(), updater::MessageButtons::Ok, updater::MessageIcon::Error});
    }
  }
  m_bBusy = false;
  m_stopping = false;
}

void CDoUpdate::CheckOnly() {
  const CUpdateConfig& config = CUpdateConfig::Instance();
  m_lastCheckMissedAServer = false;
  m_lastCheckRefusedAList = false;
  m_lastCheckUnconfigured = config.GetFileListUrl().empty();
  if (m_lastCheckUnconfigured) {
    m_lastCheckReport = "Updater: " + updater::configFilePath(updater::moduleFolder()).string() +
                        " is missing or damaged, or names no file list (filelisturl): nothing was checked.\n";
    return;
  }
  const std::string software = config.GetSoftware();
  const std::string installPath = config.GetInstallPath();
  CSoftwareUpdate product(software, config.GetFileListUrl(), installPath, installPath, config.GetPublicKey(),
                          m_messages);
  product.SetDownloadOptions(m_downloadOptions);
  const bool updates = product.CheckUpdate();
  NoteCheckOf(product);
  m_lastCheckReport = DescribeCheckOf(product);
  if (!updates || m_messages == nullptr) return;
  const updater::MessageAnswer answer =
      m_messages->show({"New version of " + software + " is detected, do you want to update now?",
                        updater::MessageButtons::YesNo, updater::MessageIcon::Question});
  if (answer != updater::MessageAnswer::Yes) return;
  std::error_code ec;
  // A missing opener is not reported, as the shell reported nothing.
  platform::openWithDesktop(config.GetWebsite(), ec);
}
