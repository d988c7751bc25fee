/*
 * Sets up deferred standard icons at start and makes the printer when first asked for.
 */
#include "framework/Application.h"

#include "framework/DeferredIconStyle.h"

#include <QPrinter>

namespace framework {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { useDeferredStandardIcons(); }

// Defined here because destroying m_printer needs the complete QPrinter type, which the header
// only declares.
Application::~Application() = default;

Application* Application::instance() { return qobject_cast<Application*>(QCoreApplication::instance()); }

QPrinter& Application::printer() {
  if (!m_printer) m_printer = std::make_unique<QPrinter>();
  return *m_printer;
}

}  // namespace framework
