/*
 * Looks up one function in a library and calls it while the scoped `library` object, which must
 * outlive the call, still exists.
 */
#include "updater/widgets/AboutLibrary.h"

#include "platform/LibraryLoader.h"

namespace updater::widgets {

bool showAboutFromLibrary(const std::filesystem::path& folder) {
  const platform::ScopedLibrary library(std::filesystem::absolute(folder) / "libabout.so");
  using ShowAbout = void (*)();
  const auto show = reinterpret_cast<ShowAbout>(library.symbol("ShowAbout"));
  if (!show) return false;
  show();
  return true;
}

}  // namespace updater::widgets
