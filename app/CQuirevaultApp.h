#pragma once
// The application object of the main program: start-up in its fixed order, the three
// document kinds, the scheme names, the update hand-over, and the application commands
// (New, Open, Print Setup, About), and the open article database. Other parts reach it
// with CQuirevaultApp::instance().

#include "app/CMainFrame.h"
#include "framework/Application.h"
#include "framework/DocumentTemplate.h"
#include "panes/OpenDatabase.h"

#include <QPointer>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
namespace platform {
class RegistryProfile;
}

class CQuirevaultApp : public framework::Application {
  Q_OBJECT

 public:
  CQuirevaultApp(int& argc, char** argv);
  ~CQuirevaultApp() override;

  // The running application when it is a CQuirevaultApp, else null.
  static CQuirevaultApp* instance();

  // Start-up; false ends the program before any window shows.
  bool InitInstance();
  // Deletes the main frame, if still there, before the application goes.
  void ExitInstance();

  // Start-up steps, public for the parts and tests that run them alone.
  bool RegisterDocTemplates();
  void LoadSchemeNames();
  void UseStockIconTheme();
  void WriteUpdateFileListUrl();
  void LaunchUpdateCheck();
  // No argument: File New. A path: opened by the template its extension selects.
  bool ProcessShellCommand(const QStringList& arguments);

  // The document, frame and view classes of a template (res::IDR_QUIREVAULT_TYPE,
  // res::IDR_RFC_READER_TYPE, res::IDR_ARTICLE_TYPE), used by RegisterDocTemplates; a kind
  // without complete classes makes RegisterDocTemplates, and with it the start-up, fail.
  void setDocumentClasses(int resourceId, framework::DocumentClasses classes);

  // The folder the program's own files are looked up in: beside the executable
  // (tests point it elsewhere).
  const std::filesystem::path& programFolder() const { return m_programFolder; }
  void setProgramFolder(const std::filesystem::path& folder) { m_programFolder = folder; }

  CMainFrame* mainFrame() const { return m_mainFrame; }

  // The article database: the article pane opens and closes it, the article documents
  // load and store through it.
  panes::OpenDatabase& articleDatabase() { return m_articleDatabase; }
  // The book database: the book pane opens and closes it.
  panes::OpenDatabase& bookDatabase() { return m_bookDatabase; }

  // The dialog File Open asks with; "" when cancelled (tests answer it themselves).
  using OpenFileChooser = std::function<QString(QWidget* parent)>;
  void setOpenFileChooser(OpenFileChooser chooser) { m_chooseFileToOpen = std::move(chooser); }

  framework::DocumentTemplate* m_pStartPageTemplate = nullptr;
  framework::DocumentTemplate* m_pRfcReaderTemplate = nullptr;
  framework::DocumentTemplate* m_pArticleTemplate = nullptr;
  std::vector<std::string> m_schemeNames;

 private:
  void OnFileNew();
  void OnFileOpen();
  void OnFilePrintSetup();
  void OnAppAbout();
  bool CreateMainFrame();

  std::filesystem::path m_programFolder;
  panes::OpenDatabase m_articleDatabase;
  panes::OpenDatabase m_bookDatabase;
  std::map<int, framework::DocumentClasses> m_documentClasses;
  std::unique_ptr<platform::RegistryProfile> m_profile;
  QPointer<CMainFrame> m_mainFrame;
  OpenFileChooser m_chooseFileToOpen;
};
