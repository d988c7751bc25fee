#pragma once
// The print commands of a view over the application's printer: Print (with the print
// dialog), Print direct (without it) and Print Preview. The view paints through onPrint.

class QPrinter;

namespace framework {

class View;

// Prints the view; with the dialog first, Cancel prints nothing. False when nothing was printed.
bool printView(View& view, QPrinter& printer, bool showDialog);
// Shows the print preview of the view.
void previewView(View& view, QPrinter& printer);
// Registers Print (res::ID_FILE_PRINT), Print direct (res::ID_FILE_PRINT_DIRECT) and Print
// Preview (res::ID_FILE_PRINT_PREVIEW) on the view, using the application's printer.
void addPrintCommands(View& view);

}  // namespace framework
