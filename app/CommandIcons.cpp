#include "app/CommandIcons.h"

#include "app/ProgramImages.h"
#include "app/ResourceIconEngine.h"
#include "resources/Menus.h"

#include <QFile>

namespace app {

QIcon commandIcon(int commandId) {
  const std::string name = res::iconName(commandId);
  if (name.empty()) return {};
  loadProgramImages();
  // The pictures are only named here: each is decoded when first painted.
  auto* engine = new ResourceIconEngine;
  for (int side : {16, 24, 48}) {
    const QString file = QStringLiteral(":/commands/%1/%2.png").arg(side).arg(QString::fromStdString(name));
    if (QFile::exists(file)) engine->addPicture(side, file);
  }
  if (engine->isEmpty()) {
    delete engine;
    return {};
  }
  return QIcon(engine);
}

}  // namespace app
