// Runs the framework's test classes, each on its own (ctest starts one per class) or all
// in turn, under one application object.
#include "framework/Application.h"
#include "tests/framework/FrameworkTests.h"
#include "tests/support/QtTestRunner.h"

int main(int argc, char** argv) {
  framework::Application app(argc, argv);
  return qvtest::runTestClasses(argc, argv,
                                {{"CommandRoutingTest", qvtest::makeCommandRoutingTest},
                                 {"DocumentTest", qvtest::makeDocumentTest},
                                 {"MessageTest", qvtest::makeMessageTest},
                                 {"StringsTest", qvtest::makeStringsTest},
                                 {"WindowFitTest", qvtest::makeWindowFitTest},
                                 {"ResourceIconsTest", qvtest::makeResourceIconsTest},
                                 {"RestingStatusTest", qvtest::makeRestingStatusTest},
                                 {"FontPreloadTest", qvtest::makeFontPreloadTest}});
}
