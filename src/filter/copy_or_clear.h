// The one operation the filter applies to a run of stored values: a bit-exact copy of
// what is in the band, +0 for what is not.
#pragma once

#include <cstddef>
#include <cstring>

inline void CopyOrClear(const void* in, void* out, size_t bytes, bool keep) {
  if (bytes == 0) return;
  if (keep)
    std::memcpy(out, in, bytes);
  else
    std::memset(out, 0, bytes);
}
