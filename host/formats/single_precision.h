// The host works on every sample as a 32-bit float, the precision of the library's
// transforms. Samples of wider types (32 and 64-bit integers, doubles) that a float holds
// only approximately are counted as they are read, and the user is told once.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace cli {

// Equal values, or both not a number (a masked voxel comes back as one).
template <typename T>
bool SameSample(T a, T b) {
  return a == b || (a != a && b != b);
}

// `what` names one sample ("voxel"); nothing is said when every sample is exact.
inline void NoteInexactSamples(const std::string& name, size_t inexact, const std::string& what) {
  if (inexact == 0) return;
  const bool one = inexact == 1;
  std::fprintf(stderr,
               "vexlar: %s: note: %zu %s%s not exact as %s, the precision the transforms work in, and %s rounded\n",
               name.c_str(), inexact, what.c_str(), one ? " is" : "s are", one ? "a 32-bit float" : "32-bit floats",
               one ? "comes back" : "come back");
}

}  // namespace cli
