// The classic bitmap through the library's own modules, as the graphical host reads and
// writes it: LatticeLoader for the files it takes, LatticeSaver for every BMP result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/picture_formats.h"
#include "formats/raster.h"
#include "library/library_session.h"

namespace cli {

// Loads the bitmap `bytes`: from `path` when `atPath` says they are that file's, else
// (standard input, a rewritten header) through a temporary file, since the loader reads
// only named files. The picture keeps the loader's byte layers; a bitmap whose palette is
// all grey becomes a grey picture.
bool ReadBmpThroughLoader(const LibrarySession& session, const std::string& path, bool atPath,
                          const std::vector<uint8_t>& bytes, LoadedPicture* picture, std::string* error);

// Saves a u8 picture without alpha as a 24-bit bitmap; grey goes into all three colours.
// Messages name the file.
bool WriteBmpThroughSaver(const LibrarySession& session, const Raster& raster, const std::string& path,
                          std::string* error);
// The same from byte planes: blue, green, red, or the one grey plane three times.
bool WriteBmpBytes(const LibrarySession& session, int64_t width, int64_t height, const uint8_t* const planes[3],
                   const std::string& path, std::string* error);

}  // namespace cli
