#include "app/CQuirevaultApp.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/DocumentKinds.h"
#include "app/StartupFiles.h"
#include "database/ErrorSink.h"
#include "framework/DocumentManager.h"
#include "framework/MessageService.h"
#include "framework/Strings.h"
#include "platform/LibraryLoader.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProgramPaths.h"
#include "platform/RegistryProfile.h"
#include "platform/SystemInit.h"
#include "resources/ResourceIds.h"
#include "xmlstore/UserConfigFile.h"

#include <QFileDialog>
#include <QIcon>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>

namespace {
constexpr const char* kCompanyKey = "Brenwick Software";

// The main window's size when it is not maximised: centred in the work area with a
// sixteenth of it free on each side, so that the frame a window manager puts around it
// (title bar and borders) stays on the screen and the title bar within reach. Without a
// window manager, maximising changes nothing and the window shows at this size.
QRect restoredGeometry(const QRect& workArea) {
  return workArea.adjusted(workArea.width() / 16, workArea.height() / 16, -workArea.width() / 16,
                           -workArea.height() / 16);
}
}  // namespace

CQuirevaultApp::CQuirevaultApp(int& argc, char** argv)
    : framework::Application(argc, argv), m_programFolder(platform::programFolder()) {
  setApplicationName(framework::applicationTitle());
  m_documentClasses = {{res::IDR_QUIREVAULT_TYPE, app::startPageClasses()},
                       {res::IDR_RFC_READER_TYPE, app::rfcReaderClasses()},
                       {res::IDR_ARTICLE_TYPE, app::articleClasses(m_articleDatabase)}};
  onCommand(res::ID_FILE_NEW, [this] { OnFileNew(); });
  onCommand(res::ID_FILE_OPEN, [this] { OnFileOpen(); });
  onCommand(res::ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
  onCommand(res::ID_APP_ABOUT, [this] { OnAppAbout(); });
}

CQuirevaultApp::~CQuirevaultApp() { ExitInstance(); }

CQuirevaultApp* CQuirevaultApp::instance() { return qobject_cast<CQuirevaultApp*>(QCoreApplication::instance()); }

bool CQuirevaultApp::InitInstance() {
  if (!platform::initializeSockets()) {
    framework::MessageService::showString(res::IDS_SOCKETS_INIT_FAILED);
    return false;
  }
  if (!platform::initializeComponents()) {
    framework::MessageService::showString(res::IDS_OLE_INIT_FAILED);
    return false;
  }
  // The crash handler installs itself when the library loads; it stays loaded.
  std::string loadError;
  platform::loadLibrary(m_programFolder / "libfaultcap.so", loadError);
  m_profile = std::make_unique<platform::RegistryProfile>(kCompanyKey, framework::applicationTitle().toStdString());
  if (!RegisterDocTemplates()) return false;
  LoadSchemeNames();
  // The database layer's failures that the user should see (the server back end's) get a box.
  database::setDefaultErrorSink([](const std::string& text) {
    framework::MessageService::show(QString::fromUtf8(text.data(), static_cast<int>(text.size())), QMessageBox::Ok,
                                    framework::MessageIcon::Error);
  });
  if (!CreateMainFrame()) return false;
  if (!ProcessShellCommand(arguments().mid(1))) return false;
  m_mainFrame->setGeometry(restoredGeometry(m_mainFrame->screen()->availableGeometry()));
  m_mainFrame->showMaximized();
  UseStockIconTheme();
  WriteUpdateFileListUrl();
  LaunchUpdateCheck();
  // The per-user settings exist from the first run on, copied from the default beside the program.
  xmlstore::prepareUserConfigFile();
  return true;
}

void CQuirevaultApp::ExitInstance() { delete m_mainFrame.data(); }

bool CQuirevaultApp::RegisterDocTemplates() {
  framework::DocumentTemplate** members[] = {&m_pStartPageTemplate, &m_pRfcReaderTemplate, &m_pArticleTemplate};
  const int ids[] = {res::IDR_QUIREVAULT_TYPE, res::IDR_RFC_READER_TYPE, res::IDR_ARTICLE_TYPE};
  for (int i = 0; i < 3; ++i) {
    // A kind that cannot be made ends the registration; the kinds already added stay.
    const framework::DocumentClasses& classes = m_documentClasses[ids[i]];
    if (!classes.isComplete()) return false;
    *members[i] = documentManager().addDocTemplate(std::make_unique<framework::DocumentTemplate>(ids[i], classes));
  }
  return true;
}

void CQuirevaultApp::setDocumentClasses(int resourceId, framework::DocumentClasses classes) {
  m_documentClasses[resourceId] = std::move(classes);
}

void CQuirevaultApp::UseStockIconTheme() {
  // Without a desktop theme (offscreen, bare X11 sessions) the freedesktop icons of what
  // opens later (dialogs, panes made when first shown) come from the stock theme. Chosen
  // once the main window is up: its own images are compiled in, and reading the theme's
  // index would only delay the first window.
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
    QStringList paths = QIcon::themeSearchPaths();
    paths << QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("Adwaita"));
  }
}

void CQuirevaultApp::LoadSchemeNames() { m_schemeNames = app::scanSchemeNames(m_programFolder / "Scheme"); }

bool CQuirevaultApp::CreateMainFrame() {
  auto* frame = new CMainFrame();
  if (!frame->LoadFrame(res::IDR_MAINFRAME)) {
    delete frame;
    return false;
  }
  m_mainFrame = frame;
  return true;
}

bool CQuirevaultApp::ProcessShellCommand(const QStringList& arguments) {
  if (arguments.isEmpty()) {
    OnFileNew();
    return true;
  }
  return documentManager().openDocumentFile(arguments.front()) != nullptr;
}

void CQuirevaultApp::WriteUpdateFileListUrl() {
  app::writeUpdateFileListUrl(m_programFolder / "UpdateConfig.xml", app::defaultFileListUrl());
}

void CQuirevaultApp::LaunchUpdateCheck() {
  // A missing or failing updater goes unnoticed; started aside, it does not hold up the
  // first window.
  platform::startProcessDetached({m_programFolder / "updater", {"--checkonly"}, {}});
}

void CQuirevaultApp::OnFileNew() {}

void CQuirevaultApp::OnFileOpen() {
  const QString path = m_chooseFileToOpen ? m_chooseFileToOpen(m_mainFrame) : QFileDialog::getOpenFileName(m_mainFrame);
  if (path.isEmpty() || m_pRfcReaderTemplate == nullptr) return;
  m_pRfcReaderTemplate->openDocumentFile(path, true);
}

void CQuirevaultApp::OnFilePrintSetup() {
  QPrintDialog dialog(&printer(), m_mainFrame);
  dialog.exec();
}

void CQuirevaultApp::OnAppAbout() {
  CAboutDlg about(m_mainFrame);
  about.exec();
}
