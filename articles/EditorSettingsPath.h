#pragma once
// The per-user settings file of the code editor:
// "<application-data folder>/Brenwick Quirevault/Scintilla.xml".

#include <filesystem>
#include <optional>

namespace articles {

inline constexpr const char* kEditorSettingsFileName = "Scintilla.xml";

// The path of the settings file, creating the program's per-user folder when it is
// missing. Nothing when there is no application-data folder; a folder that cannot be
// made still gives the path (the file is then simply missing).
std::optional<std::filesystem::path> editorSettingsFilePath();

}  // namespace articles
