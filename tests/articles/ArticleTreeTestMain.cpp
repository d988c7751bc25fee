// Runs the article pane's test classes under one application object, which holds the
// article template as the program's application does.
#include "framework/Application.h"
#include "tests/articles/ArticleTests.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <memory>

int main(int argc, char** argv) {
    // The per-user configuration starts as the shipped default, which the test program
    // (not beside the default copy) cannot find by itself.
    namespace fs = std::filesystem;
    const fs::path userFolder = fs::path(std::getenv("XDG_CONFIG_HOME")) / "Brenwick Quirevault";
    fs::create_directories(userFolder);
    fs::copy_file(qvtest::sourceFolder() / "resources" / "defaults" / "config.xml", userFolder / "config.xml",
                  fs::copy_options::overwrite_existing);
    framework::Application app(argc, argv);
    int failures = 0;
    for (auto make : {articletest::makeArticleTreeViewTest, articletest::makeSearchResultViewTest,
                      articletest::makeOfficeTreeCtrlTest}) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
