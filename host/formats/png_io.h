// PNG: read through libpng, where grey, grey with alpha, RGB and RGBA of 8 or 16 bits are
// read as they are and palettes, lower bit depths and transparency chunks are expanded to
// those; written with each row's filter chosen as the one of the smallest filtered bytes,
// and the rows compressed by libdeflate in one zlib stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/raster.h"

namespace cli {

bool ReadPng(const std::vector<uint8_t>& bytes, Raster* raster, std::string* error);
// Writes a u8 or u16 single picture; the raster's values must already be in range.
// `level` is the compression level, 0 (stored) to 9 (smallest, slowest).
bool WritePng(const Raster& raster, int level, std::vector<uint8_t>* bytes, std::string* error);

}  // namespace cli
