#include "tests/framework/TestDocuments.h"

namespace frameworktest {

QStringList& journal() {
  static QStringList entries;
  return entries;
}

}  // namespace frameworktest
