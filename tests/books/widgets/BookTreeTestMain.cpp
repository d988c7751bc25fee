// Runs the book pane's test classes under an application object, which holds the RFC
// reader template as the program's application does. The stock icon theme is chosen as the
// program chooses it when the platform names none.
#include "framework/Application.h"
#include "tests/books/widgets/BookTests.h"
#include "tests/support/QtTestRunner.h"
#include "tests/support/TestEnvironment.h"

#include <QIcon>

int main(int argc, char** argv) {
  qvtest::seedDefaultUserConfig();
  framework::Application app(argc, argv);
  QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
  QIcon::setThemeName(QStringLiteral("Adwaita"));
  return qvtest::runTestClasses(argc, argv,
                                {{"BookTreeViewTest", booktest::makeBookTreeViewTest},
                                 {"BookEditingTest", booktest::makeBookEditingTest},
                                 {"BookOpeningTest", booktest::makeBookOpeningTest},
                                 {"BookImportTest", booktest::makeBookImportTest},
                                 {"BookFilesTest", booktest::makeBookFilesTest}});
}
