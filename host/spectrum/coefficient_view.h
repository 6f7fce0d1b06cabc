// Which part of each complex coefficient the spectrum data holds.
#pragma once

#include <string>

namespace cli {

enum class SpectrumPart {
  Magnitude,  // |X|
  Phase,      // arg X in radians, -pi ... pi (0 or pi for the real kinds)
  Real,       // Re X
  Imag,       // Im X (0 for the real kinds)
  Complex,    // Re X and Im X, two values for each coefficient
};

// "magnitude", "phase", "real", "imag" or "complex".
inline bool ParseSpectrumPart(const std::string& text, SpectrumPart* part) {
  const struct {
    const char* name;
    SpectrumPart part;
  } names[] = {{"magnitude", SpectrumPart::Magnitude},
               {"phase", SpectrumPart::Phase},
               {"real", SpectrumPart::Real},
               {"imag", SpectrumPart::Imag},
               {"complex", SpectrumPart::Complex}};
  for (const auto& entry : names)
    if (text == entry.name) {
      *part = entry.part;
      return true;
    }
  return false;
}

}  // namespace cli
