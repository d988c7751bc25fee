/*
 * Generates the file list in the updater's folder and, in merge mode, merges it into the list
 * named on the command line. The merger works from the generator's output path, so it runs only
 * after generation has succeeded. Both steps share one result and one error text, which decide the
 * message and the exit status.
 */
#include "updater/FileListMode.h"

#include "framework/MessageService.h"
#include "updater/CFileListGenerator.h"
#include "updater/CFileListMerger.h"
#include "updater/CUpdateConfig.h"
#include "updater/ModuleFolder.h"

#include <iostream>
#include <system_error>

namespace {

namespace fs = std::filesystem;

void showBox(const std::string& text, framework::MessageIcon icon) {
  framework::MessageRequest box;
  box.text = QString::fromStdString(text);
  // Paths and error texts are shown literally, even if they contain something that looks like
  // markup.
  box.textFormat = Qt::PlainText;
  box.icon = icon;
  box.caption = QStringLiteral("Updater");
  framework::MessageService::show(box);
}

}  // namespace

int runFileListMode(CUpdaterApp&, const updater::CommandLine& commandLine) {
  const std::filesystem::path folder = updater::moduleFolder();
  // Kept after the run: relative names the publisher passes are meant from here.
  std::error_code ec;
  // A failure here is ignored; the generator and the merger are given the folder explicitly.
  std::filesystem::current_path(folder, ec);

  const CUpdateConfig& config = CUpdateConfig::Instance();
  CFileListGenerator generator(config, folder);
  bool done = generator.Generate();
  // Warnings are printed whether or not generation succeeded.
  for (const std::string& warning : generator.Warnings()) std::cerr << warning << '\n';
  std::string error = generator.Error();
  if (done && commandLine.mode == updater::UpdaterMode::Merge) {
    CFileListMerger merger(CFileListGenerator::OutputPath(config, folder), folder);
    done = merger.Merge(commandLine.mergeTarget);
    // Replaces the generator's error, so a failed merge reports its own reason.
    error = merger.Error();
  }
  if (!done) {
    std::cerr << error << '\n';
    if (commandLine.prompt) showBox(error, framework::MessageIcon::Error);
    return 1;
  }
  // Said without --prompt too: a publisher's script learns what was written where.
  const std::string written = CFileListGenerator::OutputPath(config, folder).string();
  std::cerr << "Updater: the file list " << written << " was written"
            << (commandLine.mode == updater::UpdaterMode::Merge
                    ? " and merged into " + fs::absolute(commandLine.mergeTarget).string()
                    : std::string())
            << ".\n";
  if (commandLine.prompt) showBox("Operation has completed!", framework::MessageIcon::None);
  return 0;
}
