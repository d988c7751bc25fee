#pragma once
#include <QObject>

#include <vector>

namespace frameworktest {

// Every test class of the program, in the order they run (each file adds its own).
std::vector<QObject*> allTests();

QObject* makeCommandRoutingTest();
QObject* makeDocumentTest();
QObject* makeMessageTest();
QObject* makeStringsTest();

}  // namespace frameworktest
