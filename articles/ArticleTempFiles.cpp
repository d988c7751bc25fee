#include "articles/ArticleTempFiles.h"

namespace articles {
namespace {
constexpr const char* kPrefix = "qva";
}  // namespace

ArticleTempFiles::ArticleTempFiles() : ArticleTempFiles(platform::temporaryFolder()) {}

ArticleTempFiles::ArticleTempFiles(const std::filesystem::path& folder)
    : m_html(folder, kPrefix, ".html"), m_richText(folder, kPrefix, ".tmp"), m_code(folder, kPrefix, ".tmp") {
  // The files are written and read by name; the descriptors are not needed.
  m_html.close();
  m_richText.close();
  m_code.close();
}

}  // namespace articles
