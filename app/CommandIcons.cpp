/*
 * Looks up compiled-in pictures by name under :/commands, calling loadProgramImages() before each
 * lookup.
 */
#include "app/CommandIcons.h"

#include "app/ProgramImages.h"
#include "framework/ResourceIconEngine.h"
#include "resources/Menus.h"

namespace app {

QIcon commandIcon(int commandId) {
  const std::string name = res::iconName(commandId);
  // A command without an icon name returns early, before the program images are asked for.
  if (name.empty()) return {};
  loadProgramImages();
  return framework::compiledPictureIcon(QStringLiteral(":/commands"), QString::fromStdString(name), {16, 24, 48});
}

QIcon paneCaptionIcon(const char* name) {
  loadProgramImages();
  return framework::compiledPictureIcon(QStringLiteral(":/commands"), QLatin1String(name), {24, 48});
}

}  // namespace app
