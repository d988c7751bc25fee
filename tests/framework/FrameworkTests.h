#pragma once
// The test classes of the framework tests, each made by its own test file.

#include <QObject>

#include <memory>

namespace qvtest {

std::unique_ptr<QObject> makeCommandRoutingTest();
std::unique_ptr<QObject> makeDocumentTest();
std::unique_ptr<QObject> makeMessageTest();
std::unique_ptr<QObject> makeStringsTest();
std::unique_ptr<QObject> makeWindowFitTest();
std::unique_ptr<QObject> makeResourceIconsTest();
std::unique_ptr<QObject> makeRestingStatusTest();
std::unique_ptr<QObject> makeFontPreloadTest();

}  // namespace qvtest
