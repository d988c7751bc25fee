#include "platform/PathConfinement.h"

#include <iterator>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

// How many links are followed before a path counts as a loop.
constexpr int kMaxLinksFollowed = 40;

// The canonical form without a trailing empty component ("/opt/app/" is "/opt/app").
// weakly_canonical keeps a dangling link in the missing tail as written, although a
// file opened there would be made where the link leads: such links are followed too.
bool canonicalForm(fs::path path, fs::path& out) {
  std::error_code ec;
  for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
    fs::path canonical = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return false;
    if (!canonical.has_filename() && canonical.has_relative_path()) canonical = canonical.parent_path();
    fs::path prefix;
    bool followedLink = false;
    for (auto part = canonical.begin(); part != canonical.end() && !followedLink; ++part) {
      prefix /= *part;
      if (!fs::is_symlink(fs::symlink_status(prefix, ec))) continue;
      fs::path target = fs::read_symlink(prefix, ec);
      if (ec) return false;
      path = target.is_absolute() ? target : prefix.parent_path() / target;
      for (auto rest = std::next(part); rest != canonical.end(); ++rest) path /= *rest;
      followedLink = true;
    }
    if (!followedLink) {
      out = canonical;
      return true;
    }
  }
  return false;
}

}  // namespace

bool isPathInside(const fs::path& base, const fs::path& candidate) {
  fs::path canonicalBase;
  fs::path canonicalCandidate;
  if (base.empty() || candidate.empty()) return false;
  if (!canonicalForm(base, canonicalBase) || !canonicalForm(candidate, canonicalCandidate)) return false;
  auto baseIt = canonicalBase.begin();
  auto candidateIt = canonicalCandidate.begin();
  for (; baseIt != canonicalBase.end(); ++baseIt, ++candidateIt) {
    if (candidateIt == canonicalCandidate.end() || *candidateIt != *baseIt) return false;
  }
  // At least one further, real component.
  for (; candidateIt != canonicalCandidate.end(); ++candidateIt)
    if (!candidateIt->empty() && *candidateIt != "." && *candidateIt != "..") return true;
  return false;
}

}  // namespace platform
