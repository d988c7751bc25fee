/*
 * Keeps the one shared list of journal entries and writes files for the framework tests to open as
 * documents.
 */
#include "tests/framework/TestDocuments.h"

#include "tests/support/TestEnvironment.h"

#include <fstream>

namespace qvtest {

QStringList& journal() {
  static QStringList entries;
  return entries;
}

QString writeFile(const QString& name) {
  const auto path = qvtest::freshFolder() / name.toStdString();
  std::ofstream(path) << "text";
  return QString::fromStdString(path.string());
}

}  // namespace qvtest
