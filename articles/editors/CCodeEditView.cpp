/*
 * Couples a Scintilla editor with a language choice and treats both as state that can change.
 * SetLanguage, called from code, and OnLanguageSelected, reached from the combo box, both end in
 * ApplyLanguage, while LoadFile and SetSavePoint record what counts as unchanged. Edit commands
 * become Scintilla messages, and the editor's update signal requests a pass in which the update
 * handlers here query the editor for their states.
 */
#include "articles/editors/CCodeEditView.h"

#include "articles/ScintillaMessages.h"
#include "articles/editors/CScintillaWnd.h"
#include "articles/editors/EditContextMenu.h"
#include "database/ContentFiles.h"
#include "framework/MdiFrame.h"
#include "resources/ResourceIds.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace sci = articles::sci;

namespace {
constexpr int kLanguageListWidth = 150;
}  // namespace

CCodeEditView::CCodeEditView(const std::vector<std::string>& schemeNames, QWidget* parent)
    : framework::View(parent),
      m_pLanguageCombo(new QComboBox()),
      m_wndToolBar(new QToolBar(this)),
      m_wndScintilla(new CScintillaWnd(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_wndToolBar);
  layout->addWidget(m_wndScintilla, 1);
  setFocusProxy(m_wndScintilla);

  m_wndToolBar->addWidget(m_pLanguageCombo);  // the tool bar owns the combo box
  m_pLanguageCombo->view()->setMinimumWidth(kLanguageListWidth);
  FillLanguageCombo(schemeNames);
  // This signal fires for a user's choice and not for setCurrentIndex, so SetLanguage can move the
  // selection without applying the language a second time.
  connect(m_pLanguageCombo, &QComboBox::activated, this, &CCodeEditView::OnLanguageSelected);
  // The Standard tool bar's Edit buttons follow the editor's state.
  connect(m_wndScintilla, &QsciScintillaBase::SCN_UPDATEUI, this, &CCodeEditView::RequestUpdatePass);
  RegisterEditCommands();
}

void CCodeEditView::FillLanguageCombo(std::vector<std::string> names) {
  // The list is a copy, so sorting leaves the caller's order alone. The order is by bytes: "Zeta"
  // comes before "alpha".
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) m_pLanguageCombo->addItem(QString::fromStdString(name));
  // Adding the first item to an empty combo box selects it; -1 undoes that, as no language is set
  // yet.
  m_pLanguageCombo->setCurrentIndex(-1);
}

void CCodeEditView::RegisterEditCommands() {
  onCommand(res::ID_EDIT_COPY, [this] { m_wndScintilla->Send(sci::kCopy); });
  onCommand(res::ID_EDIT_CUT, [this] { m_wndScintilla->Send(sci::kCut); });
  onCommand(res::ID_EDIT_PASTE, [this] { m_wndScintilla->Send(sci::kPaste); });
  onCommand(res::ID_EDIT_UNDO, [this] { m_wndScintilla->Send(sci::kUndo); });
  onCommand(res::ID_EDIT_REDO, [this] { m_wndScintilla->Send(sci::kRedo); });
  onCommand(res::ID_EDIT_SELECT_ALL, [this] { m_wndScintilla->Send(sci::kSelectAll); });
  onUpdate(res::ID_EDIT_COPY, [this](framework::CommandUpdate& u) { u.setEnabled(HasSelection()); });
  onUpdate(res::ID_EDIT_CUT, [this](framework::CommandUpdate& u) { u.setEnabled(HasSelection()); });
  onUpdate(res::ID_EDIT_PASTE,
           [this](framework::CommandUpdate& u) { u.setEnabled(m_wndScintilla->Send(sci::kCanPaste) != 0); });
  onUpdate(res::ID_EDIT_UNDO,
           [this](framework::CommandUpdate& u) { u.setEnabled(m_wndScintilla->Send(sci::kCanUndo) != 0); });
  onUpdate(res::ID_EDIT_REDO,
           [this](framework::CommandUpdate& u) { u.setEnabled(m_wndScintilla->Send(sci::kCanRedo) != 0); });
}

bool CCodeEditView::HasSelection() {
  // Positions 5 and 12 give 7, a selection; a bare caret gives equal positions and so 0.
  return m_wndScintilla->Send(sci::kGetSelectionEnd) - m_wndScintilla->Send(sci::kGetSelectionStart) != 0;
}

void CCodeEditView::RequestUpdatePass() const {
  if (framework::MdiFrame* mainFrame = framework::MdiFrame::mainFrame()) mainFrame->updateCommandStates();
}

void CCodeEditView::ApplyLanguage() {
  // Settings go first so that the scheme has the last word where both set the same thing.
  m_wndScintilla->LoadSettings();
  m_wndScintilla->LoadScheme(m_language);
}

void CCodeEditView::SetLanguage(const std::string& name) {
  if (m_language == name) return;
  m_language = name;
  ApplyLanguage();
  m_pLanguageCombo->setCurrentIndex(m_pLanguageCombo->findText(QString::fromStdString(name)));
}

void CCodeEditView::OnLanguageSelected(int index) {
  if (index < 0) return;
  // Unlike SetLanguage, this does not compare with the current name, so choosing the same entry
  // again re-applies the settings and the scheme.
  m_language = m_pLanguageCombo->itemText(index).toStdString();
  ApplyLanguage();
}

bool CCodeEditView::LoadFile(const std::filesystem::path& path, const std::string& language) {
  SetLanguage(language);
  // The language as loaded is the stored one, even when the file then fails to load.
  m_savedLanguage = m_language;
  std::string bytes;
  // The read is complete before the editor is cleared, which is what keeps the old text on
  // failure.
  if (!database::readContentFile(path, bytes)) return false;
  // Appended with its length rather than set as a C string, so that zero bytes stay.
  m_wndScintilla->Send(sci::kClearAll);
  m_wndScintilla->Send(sci::kAppendText, bytes.size(), reinterpret_cast<std::intptr_t>(bytes.data()));
  SetSavePoint();
  // Clearing and appending were themselves edits; without this step, Undo could take the loaded
  // text away again.
  m_wndScintilla->Send(sci::kEmptyUndoBuffer);
  return true;
}

bool CCodeEditView::SaveFile(const std::filesystem::path& path) { return m_wndScintilla->SaveToFile(path); }

// After loading with "cpp", choosing "xml" gives true even with the text untouched, and choosing
// "cpp" again gives false.
bool CCodeEditView::IsModified() { return m_wndScintilla->Send(sci::kGetModify) != 0 || m_language != m_savedLanguage; }

void CCodeEditView::SetSavePoint() {
  m_wndScintilla->Send(sci::kSetSavePoint);
  m_savedLanguage = m_language;
}

void CCodeEditView::contextMenuEvent(QContextMenuEvent* event) {
  // A right click in the editor gets here when CScintillaWnd ignores it, which it does with its
  // popup switched off.
  articles::showEditContextMenu(*this, event->globalPos());
}
