// Numbers as the options spell them: the whole text must be one finite number.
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
  *value = std::strtod(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(*value);
}

}  // namespace cli
