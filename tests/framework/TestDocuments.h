#pragma once
// A small document kind for the framework tests: it records what happened to it.

#include "framework/ChildFrame.h"
#include "framework/Document.h"
#include "framework/View.h"

#include <QStringList>

namespace qvtest {

// What the test documents and views did, in order.
QStringList& journal();

// Writes a small file of that name into a fresh folder; returns its path.
QString writeFile(const QString& name);

class TestDocument : public framework::Document {
 public:
  bool failOpen = false;
  bool onOpenDocument(const QString& path) override {
    journal() << QStringLiteral("open ") + path;
    return !failOpen && framework::Document::onOpenDocument(path);
  }
  bool onSaveDocument(const QString&) override {
    journal() << QStringLiteral("save ") + title();
    return true;
  }
};

class TestView : public framework::View {
 public:
  void onInitialUpdate() override { journal() << QStringLiteral("initial update"); }
};

class TestFrame : public framework::ChildFrame {};

}  // namespace qvtest
