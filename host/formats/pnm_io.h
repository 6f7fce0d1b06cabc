// Binary PGM (P5, grey) and PPM (P6, RGB) of 8 bits (maxval up to 255) or 16 bits
// (big-endian, maxval up to 65535). Samples are taken as stored; files are written with
// maxval 255 or 65535.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/raster.h"

namespace cli {

bool ReadPnm(const std::vector<uint8_t>& bytes, Raster* raster, std::string* error);
bool WritePnm(const Raster& raster, std::vector<uint8_t>* bytes, std::string* error);

}  // namespace cli
