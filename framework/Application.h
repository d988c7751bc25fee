#pragma once
// The application object: the last target of the command chain, the owner of the
// document templates and of the printer whose settings the print commands use.

#include "framework/CommandTarget.h"
#include "framework/DocumentManager.h"

#include <QApplication>

#include <memory>

class QPrinter;

namespace framework {

class Application : public QApplication, public CommandTarget {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);
  ~Application() override;

  // The running application when it is one of ours, else null.
  static Application* instance();

  DocumentManager& documentManager() { return m_documents; }
  // The program's one printer, made on first use.
  QPrinter& printer();

 private:
  DocumentManager m_documents;
  std::unique_ptr<QPrinter> m_printer;
};

}  // namespace framework
