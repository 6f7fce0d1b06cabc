// TIFF through libtiff: grey (with or without alpha) and RGB (with or without alpha), of
// 8 or 16-bit unsigned or 32-bit floating-point samples, in strips or tiles, any
// compression the library was built with. Several pages of one shape are a stack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/raster.h"

namespace cli {

bool ReadTiff(const std::vector<uint8_t>& bytes, Raster* raster, std::string* error);
// Writes every page of the raster, uncompressed; values must already be in range.
bool WriteTiff(const Raster& raster, std::vector<uint8_t>* bytes, std::string* error);

}  // namespace cli
