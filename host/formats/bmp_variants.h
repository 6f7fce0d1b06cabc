// The bitmaps that LatticeLoader leaves to the host: the newer information headers (52,
// 56, 108 and 124 bytes, as most tools write), 16 and 32-bit pixels, bit-field masks
// (with alpha) and rows stored top-down. Palette pictures whose colours are all grey
// become grey pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/raster.h"

namespace cli {

// Reads an uncompressed or bit-field bitmap of 1, 4, 8, 16, 24 or 32 bits per pixel.
bool ReadBmpVariant(const std::vector<uint8_t>& bytes, Raster* raster, std::string* error);

// The same bitmap with the classic 40-byte information header in place of a newer one
// (52 to 124 bytes), which adds only colour-space fields; empty when the header is
// neither.
std::vector<uint8_t> WithClassicHeader(const std::vector<uint8_t>& bytes);

// Whether a bitmap's palette (`entries` of 4 bytes, blue, green, red, unused) is all grey.
bool PaletteIsGrey(const uint8_t* palette, size_t entries);

}  // namespace cli
