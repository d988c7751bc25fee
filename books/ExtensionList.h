#pragma once
// The file extensions an import takes, from the filter text the user typed: tokens between
// ';' (empty ones dropped, blanks kept as part of a token), lower-cased. A file matches when
// its extension (from the last '.' of its name, the dot included: "archive.tar.pdf" gives
// ".pdf", ".bashrc" gives ".bashrc", a name without a dot has none) is one of the tokens.

#include <string>
#include <vector>

namespace books {

class ExtensionList {
 public:
  ExtensionList() = default;
  explicit ExtensionList(const std::string& filter);

  bool matches(const std::string& fileName) const;
  const std::vector<std::string>& tokens() const { return m_tokens; }

 private:
  std::vector<std::string> m_tokens;
};

}  // namespace books
