/*
 * Sends a view's onPrint to a printer, either directly or through the preview dialog, and binds
 * both ways to the view's commands. The commands share the application's printer, so settings
 * accepted in one print dialog carry over to the next job.
 */
#include "framework/ViewPrinting.h"

#include "framework/Application.h"
#include "framework/View.h"
#include "resources/ResourceIds.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace framework {

bool printView(View& view, QPrinter& printer, bool showDialog) {
  if (showDialog) {
    QPrintDialog dialog(&printer, &view);
    if (dialog.exec() != QDialog::Accepted) return false;
  }
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  view.onPrint(painter, printer);
  return painter.end();
}

void previewView(View& view, QPrinter& printer) {
  QPrintPreviewDialog preview(&printer, &view);
  // The dialog can ask for the pages again, for example after a layout change, so onPrint must be
  // repeatable.
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &view, [&view](QPrinter* target) {
    QPainter painter(target);
    view.onPrint(painter, *target);
  });
  preview.exec();
}

void addPrintCommands(View& view) {
  // Looked up when a command runs, not at registration; without an application the command does
  // nothing.
  auto printer = []() -> QPrinter* {
    Application* application = Application::instance();
    return application != nullptr ? &application->printer() : nullptr;
  };
  view.onCommand(res::ID_FILE_PRINT, [&view, printer] {
    if (QPrinter* target = printer()) printView(view, *target, true);
  });
  view.onCommand(res::ID_FILE_PRINT_DIRECT, [&view, printer] {
    if (QPrinter* target = printer()) printView(view, *target, false);
  });
  view.onCommand(res::ID_FILE_PRINT_PREVIEW, [&view, printer] {
    if (QPrinter* target = printer()) previewView(view, *target);
  });
}

}  // namespace framework
