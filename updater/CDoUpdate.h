#pragma once
// The updater's one controller of products: reads the installed products from the
// registry, checks them one after the other and keeps those with updates; starts one
// worker per product, counts the products that finish and tells the dialog when all are
// done; stops a running update and rolls back what that run replaced; and runs the
// check-only mode the main program asks for.
//
// Threads: everything here runs on the GUI thread (which needs a running Qt event loop
// for the completion to arrive), except the callbacks, which the workers call.

#include "updater/CSoftwareUpdate.h"
#include "updater/ExitStatus.h"
#include "updater/RunFailures.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace updater {
class UserMessages;
}

class CDoUpdate {
 public:
  using ItemProgress = CSoftwareUpdate::ItemProgress;
  using Notice = CSoftwareUpdate::Notice;

  // The process-wide controller.
  static CDoUpdate& Instance();

  CDoUpdate();
  // Stops a running update (without rolling it back) and waits for its workers.
  ~CDoUpdate();
  CDoUpdate(const CDoUpdate&) = delete;
  CDoUpdate& operator=(const CDoUpdate&) = delete;

  // Where the boxes of the controller and its products go (null: nowhere). Set before
  // LoadSoftwareList; it must outlive the products.
  void SetMessages(updater::UserMessages* messages) { m_messages = messages; }

  // How the products' downloads connect (tests trust their loopback certificate here).
  void SetDownloadOptions(const net::HttpDownloadOptions& options) { m_downloadOptions = options; }

  // Rebuilds the list from the registry and checks every product; true when at least
  // one has updates. May take long (each check downloads a file list). A product left
  // out for a missing registry value is named on standard error; when nothing has
  // updates, LastCheckReport says why.
  bool LoadSoftwareList();
  std::vector<std::unique_ptr<CSoftwareUpdate>>& GetItems() { return m_items; }
  // Keeps only the product at `index` (ignored when out of range or while busy).
  void KeepOnly(std::size_t index);
  // "====<name>====\r\n<change log>\r\n" for every listed product.
  std::string GetChangeLog() const;

  // Called on worker threads: the progress of one file (row, percent), and once per installed file.
  void SetItemProgressCallback(ItemProgress callback) { m_itemProgress = std::move(callback); }
  void SetStepCallback(Notice callback) { m_step = std::move(callback); }
  // Called on the GUI thread when every product of the run has finished; afterwards the
  // products are deleted.
  void SetFinishedCallback(Notice callback) { m_finished = std::move(callback); }

  // Starts one worker per listed product; nothing when there is no product or a run is busy.
  // What earlier runs left behind (partial downloads, temporaries beside the files to
  // put in place, backup copies without a row, scripts of ended processes) is removed first. The first failed entry is
  // shown at once, the later ones together when the run ends or is stopped.
  void UpdateAll();
  // Stops a running update: interrupts every worker, waits for all of them (keeping the
  // event loop running, so boxes the workers wait for still show), then rolls back the
  // backup group this run opened, unless every product had finished by then.
  void Stop();
  bool IsBusy() const { return m_bBusy; }
  bool AllSucceeded() const { return m_bAllSucceeded; }
  // The failed entries of the last run that ended or was stopped (RunFailures::Listing):
  // each names the file, the address and the reason. Empty when none failed.
  const std::string& LastRunFailures() const { return m_lastRunFailures; }

  // Removes the download folders of every registered product, with what a killed run left
  // in them. Only while the caller holds the installation's run lock (nothing when busy):
  // another run's downloads would go too.
  void RemoveDownloadLeftovers();

  // Checks the product named in UpdateConfig.xml and, when it has updates, offers to
  // open its website. Downloads nothing but the file list (and its signature), into
  // temporary files of its own: it takes no run lock, never waits for a running update
  // and writes nothing such an update reads.
  void CheckOnly();

  // Whether the last check (LoadSoftwareList or CheckOnly) could not reach the update
  // server of a product: its "nothing to update" is then not known to be true.
  bool LastCheckMissedAServer() const { return m_lastCheckMissedAServer; }
  // The exit status of an updater that ends after the last check found nothing to do:
  // kExitFailed when the check-only mode had no file list to check (no or a damaged
  // UpdateConfig.xml), else kExitListRefused when a product's list was refused, else
  // kExitServerUnreachable when a server could not be reached, else kExitDone.
  updater::ExitStatus EmptyCheckStatus() const;
  // Lines ("Updater: ...", each ending in a line feed) saying what the last check found
  // for each product and, when nothing has updates, why nothing follows; for standard
  // error when the updater ends after that check.
  const std::string& LastCheckReport() const { return m_lastCheckReport; }

 private:
  // The complete products listed in the registry, in its order, not yet checked; with
  // `nameIncomplete`, those left out are named on standard error.
  std::vector<std::unique_ptr<CSoftwareUpdate>> ReadProducts(bool nameIncomplete) const;
  void ClearItems();
  void OnItemStep();
  void OnItemFinished(unsigned run);
  void OnRunCompleted(unsigned run);
  void WaitForWorkers();
  void TellLaterFailures();
  // The lines that say why a check found nothing to do.
  std::string DescribeEmptyCheck(const std::vector<std::unique_ptr<CSoftwareUpdate>>& checked) const;
  static std::string DescribeCheckOf(const CSoftwareUpdate& product);
  // Takes the product's failed check into the flags of the last check.
  void NoteCheckOf(const CSoftwareUpdate& product);

  std::atomic<bool> m_bBusy{false};
  std::atomic<bool> m_bAllSucceeded{true};
  std::atomic<int> m_finishedCount{0};
  std::vector<std::unique_ptr<CSoftwareUpdate>> m_items;
  ItemProgress m_itemProgress;
  Notice m_step;
  Notice m_finished;
  // Identifies the current run, so a completion posted by an earlier or stopped run is dropped.
  std::atomic<unsigned> m_run{0};
  bool m_stopping = false;
  bool m_lastCheckMissedAServer = false;
  bool m_lastCheckRefusedAList = false;
  bool m_lastCheckUnconfigured = false;
  std::string m_lastCheckReport;
  std::string m_lastRunFailures;
  updater::UserMessages* m_messages = nullptr;
  updater::RunFailures m_failures;
  net::HttpDownloadOptions m_downloadOptions;
  // Expires with the controller, so a completion still queued for it is dropped.
  std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};
