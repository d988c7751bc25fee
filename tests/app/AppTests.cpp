/*
 * Shared helpers for the program's tests: they write files and an argument-logging script, supply
 * bare document classes for the reader kind, register document kinds and drain deferred deletions.
 */
#include "tests/app/AppTests.h"

#include "app/CQuirevaultApp.h"
#include "framework/ChildFrame.h"
#include "framework/Document.h"
#include "framework/View.h"

#include <QCoreApplication>

#include <fstream>

namespace qvtest {

QString writeFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
  return QString::fromStdString(path.string());
}

namespace {
class StandInDocument : public framework::Document {};
class StandInView : public framework::View {};
class StandInFrame : public framework::ChildFrame {};
}  // namespace

bool registerDocumentKinds() {
  CQuirevaultApp* app = CQuirevaultApp::instance();
  // A start page template already in place counts as registered, so repeated calls do not register
  // again.
  return app != nullptr && (app->m_pStartPageTemplate != nullptr || app->RegisterDocTemplates());
}

framework::DocumentClasses readerStandInClasses() {
  return framework::documentClasses<StandInDocument, StandInFrame, StandInView>();
}

std::filesystem::path makeRecordingProgram(const std::filesystem::path& script, const std::filesystem::path& log) {
  // The temporary stream closes with this statement, so the script is written out before its
  // permissions change.
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" << log.string() << "'; done\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

void flushDeletes() {
  // Deleting one object can schedule the deletion of another, hence more than one round.
  for (int round = 0; round < 3; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace qvtest
