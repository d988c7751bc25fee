/*
 * Gathers the command routing, document, message and strings tests in one list.
 */
#include "tests/framework/FrameworkTests.h"

namespace frameworktest {

std::vector<QObject*> allTests() {
  return {makeCommandRoutingTest(), makeDocumentTest(), makeMessageTest(), makeStringsTest()};
}

}  // namespace frameworktest
