#pragma once
// The About box of the outside `about` library: "libabout.so" beside the updater, loaded
// by absolute path for the call and closed again. A missing library or export does nothing.

#include <filesystem>

namespace updater::widgets {

// Calls ShowAbout() of "<folder>/libabout.so"; false when it was not called.
bool showAboutFromLibrary(const std::filesystem::path& folder);

}  // namespace updater::widgets
