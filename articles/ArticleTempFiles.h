#pragma once
// The three temporary files an article's content travels through between its editors and
// the database: "qvaXXXXXX.html" for the HTML, "qvaXXXXXX.tmp" for the rich text and for
// the code. Each is made in one step with its final name and owner-only access, in the
// system's temporary folder, and removed when this object goes.

#include "database/ContentFiles.h"
#include "platform/TemporaryFile.h"

#include <filesystem>

namespace articles {

class ArticleTempFiles {
 public:
  ArticleTempFiles();
  // Files in `folder` instead of the system's temporary folder.
  explicit ArticleTempFiles(const std::filesystem::path& folder);

  // False when any of the three files could not be made.
  bool valid() const { return m_html.valid() && m_richText.valid() && m_code.valid(); }

  const std::filesystem::path& html() const { return m_html.path(); }
  const std::filesystem::path& richText() const { return m_richText.path(); }
  const std::filesystem::path& code() const { return m_code.path(); }
  // The three as the database takes and gives an article's content.
  database::ContentFiles paths() const { return {html(), richText(), code()}; }

 private:
  platform::TemporaryFile m_html;
  platform::TemporaryFile m_richText;
  platform::TemporaryFile m_code;
};

}  // namespace articles
