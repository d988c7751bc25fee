#pragma once
#include "framework/DocumentTemplate.h"
#include "tests/support/TestEnvironment.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <vector>

namespace apptest {

// The test classes in the order they run: start-up first, because a process has one
// application object and runs its start-up once.
std::vector<QObject*> allTests();
QObject* makeStartupTest();
QObject* makeStartupFilesTest();
QObject* makeMainFrameTest();
QObject* makeStartPageAboutTest();
QObject* makeProgramRunTest();

// Writes a file with the given content; returns its path.
QString writeFile(const std::filesystem::path& path, const std::string& content = "text");
using qvtest::readFile;

// A stand-in for the RFC reader kind: a document that accepts any readable file.
framework::DocumentClasses readerStandInClasses();

// Makes an executable shell script that appends its arguments, one per line, to `log`.
std::filesystem::path makeRecordingProgram(const std::filesystem::path& script, const std::filesystem::path& log);

// Deferred deletions of closed windows and their documents.
void flushDeletes();

}  // namespace apptest
