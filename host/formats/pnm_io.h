// PGM (grey) and PPM (RGB), binary (P5, P6) or ASCII (P2, P3), of 8 bits (maxval up to
// 255) or 16 bits (binary big-endian, maxval up to 65535). Samples are scaled by maxval
// to the full 8- or 16-bit range on reading (a sample s of maxval m becomes
// round(s * 255 / m) or round(s * 65535 / m), a sample above maxval counting as maxval),
// as other readers do, so a picture of maxval 1 is black and white. Files are written
// binary with maxval 255 or 65535.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/raster.h"

namespace cli {

bool ReadPnm(const std::vector<uint8_t>& bytes, Raster* raster, std::string* error);
bool WritePnm(const Raster& raster, std::vector<uint8_t>* bytes, std::string* error);

}  // namespace cli
