// Stores palette colours into the three channel planes of a picture.
#pragma once

#include <cstdint>

#include "bmpio/bmp_format.h"

inline void StorePaletteColour(uint8_t* const layers[3], int64_t index, const uint8_t* palette, unsigned entry) {
  const uint8_t* colour = palette + static_cast<int64_t>(entry) * kPaletteEntryBytes;
  layers[0][index] = colour[0];
  layers[1][index] = colour[1];
  layers[2][index] = colour[2];
}
