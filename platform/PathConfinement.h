#pragma once
// Keeping paths that come from files, databases or the network inside their base folder.

#include <filesystem>

namespace platform {

// True when `candidate` lies strictly below `base`. Both are made absolute and weakly
// canonical first (symbolic links of the parts that exist are followed, "." and ".."
// folded), then compared component by component, so /opt/app2 is not inside /opt/app
// and a link that leads out of the base is caught. The base itself is not inside.
// False on any error.
bool isPathInside(const std::filesystem::path& base, const std::filesystem::path& candidate);

}  // namespace platform
