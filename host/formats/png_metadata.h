// The PNG chunks that describe the samples (gAMA, cHRM, sRGB, iCCP, pHYs and the text
// chunks), read from a file in memory and made for a result. The compressed ones are
// inflated into at most a bounded size, so a chunk cannot claim memory its file does not
// justify.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/raster.h"

namespace cli {

// The metadata chunks of the PNG `bytes`, in file order; a chunk that is cut short, fails
// its CRC or does not inflate within the bound is left out, and the walk stops at the
// first chunk the file does not hold whole.
void ReadPngMetadata(const std::vector<uint8_t>& bytes, PictureMetadata* metadata);

struct PngChunk {
  char type[5];
  std::vector<uint8_t> data;
};

// The chunks of `metadata`, in the order they go between IHDR and IDAT.
std::vector<PngChunk> PngMetadataChunks(const PictureMetadata& metadata);

}  // namespace cli
