/*
 * Wraps a QTextEdit so that an HTML file can be loaded, edited through commands and written back.
 * The commands registered in the constructor lead to handlers that ask m_dialogs for a choice and
 * change nothing when it is cancelled. Changes of caret, selection or format request an update
 * pass. Whether the text changed is the text document's own modified flag, which saving leaves
 * alone.
 */
#include "articles/editors/CHtmlTextView.h"

#include "articles/HtmlEditorText.h"
#include "articles/editors/TextEditCommands.h"
#include "database/ContentFiles.h"
#include "framework/Application.h"
#include "framework/MdiFrame.h"
#include "platform/TemporaryFile.h"
#include "resources/ResourceIds.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringDecoder>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

CHtmlTextView::Dialogs standardDialogs() {
  return {[](QWidget* parent) { return QColorDialog::getColor(Qt::black, parent); },
          [](QWidget* parent, const QFont& current) -> std::optional<QFont> {
            bool accepted = false;
            const QFont font = QFontDialog::getFont(&accepted, current, parent);
            // On cancel getFont returns the starting font, so the flag is needed to tell a
            // cancelled dialog from an accepted but unchanged font.
            return accepted ? std::optional<QFont>(font) : std::nullopt;
          },
          [](QWidget* parent) {
            return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                                QStringLiteral("All pictures (*.gif *.jpg *.jpeg *.png)"));
          },
          [](QWidget* parent, QPrinter& printer) {
            QPrintDialog dialog(&printer, parent);
            return dialog.exec() == QDialog::Accepted;
          }};
}

}  // namespace

CHtmlTextView::CHtmlTextView(QWidget* parent)
    : framework::View(parent), m_edit(new QTextEdit(this)), m_dialogs(standardDialogs()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_edit);
  setFocusProxy(m_edit);
  m_edit->setAcceptRichText(true);
  // The tool bars show the format states, so they follow the caret, the selection and the format.
  connect(m_edit, &QTextEdit::selectionChanged, this, &CHtmlTextView::RequestUpdatePass);
  connect(m_edit, &QTextEdit::cursorPositionChanged, this, &CHtmlTextView::RequestUpdatePass);
  connect(m_edit, &QTextEdit::currentCharFormatChanged, this, &CHtmlTextView::RequestUpdatePass);
  RegisterCommands();
}

void CHtmlTextView::SetDialogs(Dialogs dialogs) { m_dialogs = std::move(dialogs); }

void CHtmlTextView::RegisterCommands() {
  articles::addTextEditCommands(*this, *m_edit);
  articles::addTextFormatCommands(*this, *m_edit);
  onCommand(res::ID_FILE_PRINT, [this] { OnFilePrint(); });
  onCommand(res::ID_FORMAT_FONT, [this] { OnFormatFont(); });
  onCommand(res::ID_FORMAT_COLOR, [this] { OnFormatColor(); });
  onCommand(res::ID_INSERT_IMAGE, [this] { OnInsertImage(); });
}

void CHtmlTextView::RequestUpdatePass() const {
  if (framework::MdiFrame* mainFrame = framework::MdiFrame::mainFrame()) mainFrame->updateCommandStates();
}

bool CHtmlTextView::LoadFromFile(const std::filesystem::path& path) {
  std::string bytes;
  if (!database::readContentFile(path, bytes)) return false;
  const QByteArray data = QByteArray::fromStdString(bytes);
  QStringDecoder decoder = QStringDecoder::decoderForHtml(data);
  // The decoder is invalid when the page names a charset Qt does not support; the bytes are then
  // read as UTF-8.
  const QString html = decoder.isValid() ? decoder.decode(data) : QString::fromUtf8(data);
  m_edit->setHtml(html);
  return true;
}

bool CHtmlTextView::SaveHtml(const std::filesystem::path& path) const {
  const std::string html = m_edit->toHtml().toStdString();
  return database::writeContentFile(path, articles::htmlToStore(html));
}

bool CHtmlTextView::SaveHtmlViaTempFile(const std::filesystem::path& target) const {
  platform::TemporaryFile temporary(platform::temporaryFolder(), "qva", ".html");
  // The temporary file is closed first because SaveHtml opens its path itself. The conditions run
  // left to right, so a failed step returns before the target is touched.
  if (!temporary.valid() || !temporary.close() || !SaveHtml(temporary.path())) return false;
  std::error_code error;
  // Without overwrite_existing an existing target would make the copy fail. Passing the error code
  // makes a failed copy a false result instead of an exception.
  std::filesystem::copy_file(temporary.path(), target, std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

void CHtmlTextView::EnterDesignMode() { m_edit->document()->setModified(false); }

bool CHtmlTextView::IsModified() const { return m_edit->document()->isModified(); }

void CHtmlTextView::OnFormatColor() {
  const QColor chosen = m_dialogs.chooseColor(this);
  if (!chosen.isValid()) return;
  // Only red, green and blue are passed on, so an alpha value is dropped. Each is between 0 and
  // 255, so the casts lose nothing.
  const std::string text =
      articles::foreColorText(static_cast<std::uint8_t>(chosen.red()), static_cast<std::uint8_t>(chosen.green()),
                              static_cast<std::uint8_t>(chosen.blue()));
  m_edit->setTextColor(QColor::fromString(QString::fromStdString(text)));
}

void CHtmlTextView::OnFormatFont() {
  const std::optional<QFont> font = m_dialogs.chooseFont(this, m_edit->currentFont());
  if (!font) return;
  QTextCharFormat format;
  format.setFont(*font);
  // The format carries the font's properties and merging replaces just those, so the text colour
  // stays. With a selection this changes the selected text, otherwise what is typed next.
  m_edit->mergeCurrentCharFormat(format);
}

void CHtmlTextView::OnInsertImage() {
  const QString path = m_dialogs.chooseImage(this);
  if (path.isEmpty()) return;
  // The path is stored as the image's name, so the HTML refers to the picture file and does not
  // contain its bytes. textCursor() returns a copy, but edits made through it reach the document.
  m_edit->textCursor().insertImage(path);
}

void CHtmlTextView::OnFilePrint() {
  framework::Application* application = framework::Application::instance();
  if (application == nullptr) return;
  // Taken by reference, so the choices made in the dialog go into the application's printer and
  // not into a copy.
  QPrinter& printer = application->printer();
  if (m_dialogs.confirmPrint(this, printer)) m_edit->document()->print(&printer);
}
