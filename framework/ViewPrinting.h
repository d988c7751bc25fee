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
// Registers Print (57607), Print direct (57608) and Print Preview (57609) on the view,
// using the application's printer.
void addPrintCommands(View& view);

}  // namespace framework
