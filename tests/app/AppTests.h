#pragma once
// The main program's test classes, each made by its own test file and each run on its own
// (ctest starts the program once per class). A process has one application object and
// runs its start-up once, so a class that needs the document kinds registers them itself
// with registerDocumentKinds().

#include "framework/DocumentTemplate.h"
#include "tests/support/TestEnvironment.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

namespace qvtest {

std::unique_ptr<QObject> makeStartupTest();
std::unique_ptr<QObject> makeStartupFilesTest();
std::unique_ptr<QObject> makeStartupFailureTest();
std::unique_ptr<QObject> makeMainFrameTest();
std::unique_ptr<QObject> makeStartPageAboutTest();
std::unique_ptr<QObject> makeProgramRunTest();
std::unique_ptr<QObject> makeProgramModulesTest();

// Writes a file with the given content; returns its path.
QString writeFile(const std::filesystem::path& path, const std::string& content = "text");

// Registers the application's document kinds, as its start-up does, unless they are.
// False when the registration fails.
bool registerDocumentKinds();

// A stand-in for the RFC reader kind: a document that accepts any readable file.
framework::DocumentClasses readerStandInClasses();

// Makes an executable shell script that appends its arguments, one per line, to `log`.
std::filesystem::path makeRecordingProgram(const std::filesystem::path& script, const std::filesystem::path& log);

// Deferred deletions of closed windows and their documents.
void flushDeletes();

}  // namespace qvtest
