// PNG through libpng: grey, grey with alpha, RGB and RGBA of 8 or 16 bits are read as
// they are; palettes, lower bit depths and transparency chunks are expanded to those.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/raster.h"

namespace cli {

bool ReadPng(const std::vector<uint8_t>& bytes, Raster* raster, std::string* error);
// Writes a u8 or u16 single picture; the raster's values must already be in range.
bool WritePng(const Raster& raster, std::vector<uint8_t>* bytes, std::string* error);

}  // namespace cli
