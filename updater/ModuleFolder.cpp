/*
 * Keeps one process-wide folder path behind a mutex, filled from the executable's path whenever it
 * is asked for while empty, and hands out copies.
 */
#include "updater/ModuleFolder.h"

#include "platform/ProgramPaths.h"

#include <mutex>

namespace updater {

namespace {
std::mutex g_mutex;
std::filesystem::path g_folder;
}  // namespace

std::filesystem::path moduleFolder() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_folder.empty()) g_folder = platform::executablePath().parent_path();
  return g_folder;
}

void setModuleFolder(const std::filesystem::path& folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_folder = folder;
}

}  // namespace updater
