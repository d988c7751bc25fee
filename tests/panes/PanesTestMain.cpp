// Runs the shared pane pieces' test classes on the article pane rig, under an application
// object that holds the article template as the program's application does.
#include "framework/Application.h"
#include "tests/articles/widgets/ArticleTests.h"
#include "tests/support/QtTestRunner.h"
#include "tests/support/TestEnvironment.h"

int main(int argc, char** argv) {
  qvtest::seedDefaultUserConfig();
  framework::Application app(argc, argv);
  return qvtest::runTestClasses(argc, argv,
                                {{"SearchResultViewTest", articletest::makeSearchResultViewTest},
                                 {"OfficeTreeCtrlTest", articletest::makeOfficeTreeCtrlTest}});
}
