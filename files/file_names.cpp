/*
 * Compares the end of a path's last part with an extension, folding ASCII letters only, whatever
 * the locale.
 */
#include "files/file_names.h"

namespace files {

namespace {

char small_letter(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool has_extension(std::string_view path, std::string_view extension) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Equal lengths fail too: ".h5" against ".h5" is 3 <= 3. Past this, the subtraction below cannot
  // wrap.
  if (name.size() <= extension.size()) return false;
  const std::string_view end = name.substr(name.size() - extension.size());
  for (size_t i = 0; i < extension.size(); ++i) {
    if (small_letter(end[i]) != small_letter(extension[i])) return false;
  }
  return true;
}

}  // namespace files
