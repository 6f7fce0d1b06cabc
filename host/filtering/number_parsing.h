// Numbers as the options spell them: the whole text must be one finite number; the value
// is left as it was when it is not.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace cli {

inline bool ParseFiniteNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

}  // namespace cli
