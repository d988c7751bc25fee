#include "app/CommandIcons.h"

#include "app/ProgramImages.h"
#include "framework/ResourceIconEngine.h"
#include "resources/Menus.h"

#include <QFile>

#include <memory>

namespace app {

QIcon commandIcon(int commandId) {
  const std::string name = res::iconName(commandId);
  if (name.empty()) return {};
  loadProgramImages();
  // The pictures are only named here: each is decoded when first painted.
  auto engine = std::make_unique<framework::ResourceIconEngine>();
  for (int side : {16, 24, 48}) {
    const QString file = QStringLiteral(":/commands/%1/%2.png").arg(side).arg(QString::fromStdString(name));
    if (QFile::exists(file)) engine->addPicture(side, file);
  }
  return engine->isEmpty() ? QIcon() : QIcon(engine.release());
}

}  // namespace app
