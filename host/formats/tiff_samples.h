// The TIFF sample layouts the host's reader decodes itself, for the reader and for the
// header check that sizes its raster; libtiff's RGBA interface takes the rest.
#pragma once

#include <cstdint>

namespace cli {

// `sampleFormat` as the SampleFormat tag holds it: 1 unsigned, 2 signed, 3 float.
inline bool TiffSamplesDecodedNatively(uint64_t sampleFormat, uint64_t bits) {
  switch (sampleFormat) {
    case 1: return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 32;
    case 2: return bits == 8 || bits == 16 || bits == 32;
    case 3: return bits == 32 || bits == 64;
    default: return false;
  }
}

}  // namespace cli
