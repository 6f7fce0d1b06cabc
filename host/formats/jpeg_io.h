// JPEG through libjpeg-turbo: 8-bit grey and colour (YCbCr or RGB) are read, baseline or
// progressive; CMYK and 12-bit files are refused by name. Writing takes a u8 grey or
// colour picture and a quality of 1 ... 100. The JFIF density and the ICC profile (APP2)
// are read and written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/raster.h"

namespace cli {

constexpr int kDefaultJpegQuality = 90;

bool ReadJpeg(const std::vector<uint8_t>& bytes, Raster* raster, std::string* error);
// Writes a u8 single picture without alpha; the raster's values must already be in range.
bool WriteJpeg(const Raster& raster, int quality, std::vector<uint8_t>* bytes, std::string* error);

}  // namespace cli
