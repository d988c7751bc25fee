/*
 * Titles a new start page, reports every save as successful, and gives the empty view its print
 * commands.
 */
#include "app/StartPage.h"

#include "framework/ViewPrinting.h"

bool CQuirevaultDoc::onNewDocument() {
  if (!framework::Document::onNewDocument()) return false;
  setTitle(QStringLiteral("StartPage"));
  return true;
}

bool CQuirevaultDoc::onSaveDocument(const QString&) { return true; }

CQuirevaultView::CQuirevaultView(QWidget* parent) : framework::View(parent) { framework::addPrintCommands(*this); }
