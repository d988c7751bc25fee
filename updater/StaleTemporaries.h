#pragma once
// Temporary files that putting a file in place leaves beside its target when the run is
// killed at that moment (".<name>.XXXXXX.tmp", the form of platform/AtomicFile.h).
// Only the temporaries of the files a run acts on are looked for, one listing per
// folder; any other file, whatever its name, is left alone.

#include <filesystem>
#include <string>
#include <vector>

namespace updater {

// Removes, in each listed name's folder below `installFolder`, the temporaries made for
// that name. Names are as listed (relative, '/' or '\').
void removeStaleTemporaries(const std::filesystem::path& installFolder, const std::vector<std::string>& names);

}  // namespace updater
