// Rows of interleaved file samples (R, G, B, A or grey, alpha) to and from a raster's
// planes, for the codecs. `T` is the file's sample type; 16-bit samples arrive here
// already in the machine's byte order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/raster.h"

namespace cli {

inline size_t RowStart(const Raster& raster, int64_t page, int64_t y) {
  return (static_cast<size_t>(page) * static_cast<size_t>(raster.height) + static_cast<size_t>(y)) *
         static_cast<size_t>(raster.width);
}

// Stores one row of `raster.FileChannels()` interleaved samples.
template <typename T>
void StoreRow(const T* row, int64_t page, int64_t y, Raster* raster) {
  const int channels = raster->FileChannels();
  const size_t start = RowStart(*raster, page, y);
  const auto width = static_cast<size_t>(raster->width);
  for (int c = 0; c < channels; ++c) {
    float* plane = raster->FileChannel(c).data() + start;
    const T* in = row + c;
    for (size_t x = 0; x < width; ++x) plane[x] = static_cast<float>(in[x * static_cast<size_t>(channels)]);
  }
}

// Loads one row into interleaved samples; the raster's values are already in T's range.
template <typename T>
void LoadRow(const Raster& raster, int64_t page, int64_t y, T* row) {
  const int channels = raster.FileChannels();
  const size_t start = RowStart(raster, page, y);
  const auto width = static_cast<size_t>(raster.width);
  for (int c = 0; c < channels; ++c) {
    const float* plane = raster.FileChannel(c).data() + start;
    T* out = row + c;
    for (size_t x = 0; x < width; ++x) out[x * static_cast<size_t>(channels)] = static_cast<T>(plane[x]);
  }
}

// Loads one row of 16-bit samples as big-endian bytes, the order PNG and PNM files keep;
// `wide` is scratch for the row's samples.
inline void LoadBigEndianRow(const Raster& raster, int64_t page, int64_t y, uint16_t* wide, uint8_t* bytes) {
  LoadRow(raster, page, y, wide);
  const size_t samples = static_cast<size_t>(raster.width) * static_cast<size_t>(raster.FileChannels());
  for (size_t i = 0; i < samples; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(wide[i] >> 8);
    bytes[2 * i + 1] = static_cast<uint8_t>(wide[i]);
  }
}

}  // namespace cli
