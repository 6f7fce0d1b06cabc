// LatticeLoader: a 1-, 4-, 8- or 24-bit Windows bitmap file, uncompressed or run-length
// encoded, becomes a picture lattice of three unsigned-byte layers (blue, green, red),
// row 0 the top row of the picture.
#include <cstdio>
#include <cstring>

#if !defined(_WIN32)
#include <sys/types.h>
#endif

#include "bmpio/bmp_format.h"
#include "bmpio/bmp_readers.h"
#include "bmpio/bmp_setup_path.h"
#include "frame/alloc_list.h"
#include "frame/data_set.h"
#include "vexlar/entry_points.h"

namespace {

// A new picture set with three w x h channel planes; null when an allocation fails (the
// caller releases the list).
DataSet* NewPictureSet(int16_t w, int16_t h, AllocList& list, uint8_t* layers[3]) {
  auto* set = static_cast<DataSet*>(AllocListAlloc(&list.count, list.blocks, sizeof(DataSet)));
  if (set == nullptr || !AllocDataSet(set, DATA_LATTICE, 1, &list.count, list.blocks)) return nullptr;
  auto& lattice = *static_cast<LatticeRecord*>(set->items[0].record);
  const int16_t sizes[3] = {w, h, 1};
  std::memcpy(lattice.sizes, sizes, sizeof sizes);
  const float scales[3] = {0.0f, 0.0f, 0.0f};
  std::memcpy(lattice.scales, scales, sizeof scales);
  const size_t samples = static_cast<size_t>(int64_t{w} * h);
  for (int k = 0; k < 3; ++k) {
    layers[k] = static_cast<uint8_t*>(AllocListAlloc(&list.count, list.blocks, samples));
    if (layers[k] == nullptr) return nullptr;
    lattice.layers[k] = layers[k];
    lattice.layerTypes[k] = ELEM_U8;
  }
  return set;
}

// Positions the file at byte `offset`, with 64-bit offsets where long is 32 bits wide.
bool SeekTo(FILE* file, int64_t offset) {
#if defined(_WIN32)
  return _fseeki64(file, offset, SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// Whether the file holds a byte at `offset`, where bfOffBits may point.
bool HasByteAt(FILE* file, uint32_t offset) { return SeekTo(file, offset) && std::fgetc(file) != EOF; }

int ReadTrueColourPixels(FILE* file, const BmpHeader& header, uint8_t* const layers[3], AllocList& list) {
  const auto w = static_cast<int16_t>(header.width);
  const auto h = static_cast<int16_t>(header.height);
  const int64_t rowBytes = BmpRowBytes(w, 24);
  auto* row = static_cast<uint8_t*>(
      AllocListAlloc(&list.count, list.blocks, static_cast<size_t>(rowBytes * BmpRowsPerTransfer(rowBytes, h))));
  if (row == nullptr) return 0;
  const int ok = ReadBmpTrueColour(layers, w, h, file, row);
  AllocListRelease(&list.count, list.blocks, row);
  return ok;
}

// Reads the palette's `entries` from the current position, then the pixel data from
// `pixelStart`.
int ReadPalettePixels(FILE* file, const BmpHeader& header, uint32_t entries, int64_t pixelStart,
                      uint8_t* const layers[3], AllocList& list) {
  const int bits = header.bitCount;
  const size_t fullBytes = (size_t{1} << bits) * kPaletteEntryBytes;
  auto* palette = static_cast<uint8_t*>(AllocListAlloc(&list.count, list.blocks, fullBytes));
  if (palette == nullptr) return 0;
  // Indices beyond the stored entries give black.
  std::memset(palette, 0, fullBytes);
  const size_t storedBytes = size_t{entries} * kPaletteEntryBytes;
  if (std::fread(palette, 1, storedBytes, file) != storedBytes || !SeekTo(file, pixelStart)) return 0;
  const auto w = static_cast<int16_t>(header.width);
  const auto h = static_cast<int16_t>(header.height);
  // Pixels the data never reaches (short data, run-length skips) are black.
  for (int k = 0; k < 3; ++k) std::memset(layers[k], 0, static_cast<size_t>(int64_t{w} * h));
  if (header.compression == BMP_RGB)
    ReadBmpIndexed(layers, bits, w, h, file, palette);
  else
    ReadBmpRle(layers, bits, w, h, file, palette);
  AllocListRelease(&list.count, list.blocks, palette);
  return 1;
}

// Reads the pixel data of a file whose header the loader accepts: the palette (when
// there is one) from offset 54, the pixels from where the input rules place them.
int ReadPixels(FILE* file, const BmpHeader& header, uint8_t* const layers[3], AllocList& list) {
  const bool offsetInFile = HasByteAt(file, header.pixelOffset);
  const uint32_t entries = input_rules::BmpPaletteEntries(header, offsetInFile);
  const int64_t pixelStart = input_rules::BmpPixelStart(header, entries, offsetInFile);
  if (header.bitCount == 24) return SeekTo(file, pixelStart) && ReadTrueColourPixels(file, header, layers, list);
  return SeekTo(file, kBmpHeaderBytes) && ReadPalettePixels(file, header, entries, pixelStart, layers, list);
}

DataSet* ReadOpenedBmp(FILE* file) {
  uint8_t headerBytes[kBmpHeaderBytes];
  if (std::fread(headerBytes, 1, sizeof headerBytes, file) != sizeof headerBytes) return nullptr;
  const BmpHeader header = input_rules::DecodeBmpHeader(headerBytes);
  if (input_rules::ClassifyBmpHeader(header) != input_rules::BmpVariant::Readable) return nullptr;

  ScopedAllocList list;
  uint8_t* layers[3] = {};
  DataSet* set = NewPictureSet(static_cast<int16_t>(header.width), static_cast<int16_t>(header.height), list, layers);
  if (set == nullptr || !ReadPixels(file, header, layers, list)) return nullptr;
  list.Keep();
  return set;
}

DataSet* ReadBmpLattice(const SetupBlock* setup) {
  const char* path = SetupFilePath(setup);
  if (path == nullptr) return nullptr;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return nullptr;
  DataSet* set = ReadOpenedBmp(file);
  std::fclose(file);
  return set;
}

}  // namespace

DataSet* VX_CALL LatticeLoader_MAIN_MODULE_FUNC(SetupBlock* setup, DataSet*, void*) noexcept {
  return ReadBmpLattice(setup);
}
