/*
 * Looks up texts by id, with an empty QString for an unknown id or a field out of range.
 */
#include "framework/Strings.h"

#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

#include <QStringList>

namespace framework {

QString loadString(int id) {
  const char* text = res::findString(id);
  return text != nullptr ? QString::fromUtf8(text) : QString();
}

QString stringField(int id, int index) {
  // Empty parts are kept, so "\nOpen" has "" as field 0.
  const QStringList fields = loadString(id).split(QLatin1Char('\n'));
  return index >= 0 && index < fields.size() ? fields.at(index) : QString();
}

QString applicationTitle() { return loadString(res::AFX_IDS_APP_TITLE); }

}  // namespace framework
