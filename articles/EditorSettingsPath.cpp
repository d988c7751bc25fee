/*
 * Builds the path of the code editor's settings file, making its folder on the way.
 */
#include "articles/EditorSettingsPath.h"

#include "platform/ProgramPaths.h"

#include <system_error>

namespace articles {

std::optional<std::filesystem::path> editorSettingsFilePath() {
  const auto applicationData = platform::applicationDataFolder();
  if (!applicationData) return std::nullopt;
  const std::filesystem::path folder = *applicationData / platform::kApplicationFolderName;
  std::error_code ignored;
  // This overload reports a file-system failure in the code instead of throwing, so the path is
  // still returned.
  std::filesystem::create_directories(folder, ignored);
  return folder / kEditorSettingsFileName;
}

}  // namespace articles
