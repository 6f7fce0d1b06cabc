// LatticeLoader: a 1-, 4-, 8- or 24-bit Windows bitmap file, uncompressed or run-length
// encoded, becomes a picture lattice of three unsigned-byte layers (blue, green, red),
// row 0 the top row of the picture.
#include <cstdio>
#include <cstring>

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

// Moves to the pixel data: to bfOffBits when it lies at or after `dataStart` (the end
// of the headers and the palette) and inside the file, else to `dataStart`. Where long
// is 32 bits, offsets from 2^31 on turn negative and count as outside the file.
void SeekPixelData(FILE* file, uint32_t pixelOffset, long dataStart) {
  const auto offset = static_cast<long>(pixelOffset);
  if (offset > dataStart && std::fseek(file, offset, SEEK_SET) == 0) {
    const int byte = std::fgetc(file);
    if (byte != EOF && std::ungetc(byte, file) != EOF) return;
  }
  std::fseek(file, dataStart, SEEK_SET);
}

int ReadTrueColourPixels(FILE* file, const BmpHeader& header, uint8_t* const layers[3], AllocList& list) {
  const auto w = static_cast<int16_t>(header.width);
  const auto h = static_cast<int16_t>(header.height);
  const int64_t rowBytes = BmpRowBytes(w, 24);
  auto* row = static_cast<uint8_t*>(
      AllocListAlloc(&list.count, list.blocks, static_cast<size_t>(rowBytes * BmpRowsPerTransfer(rowBytes, h))));
  if (row == nullptr) return 0;
  SeekPixelData(file, header.pixelOffset, kBmpHeaderBytes);
  const int ok = ReadBmpTrueColour(layers, w, h, file, row);
  AllocListRelease(&list.count, list.blocks, row);
  return ok;
}

int ReadPalettePixels(FILE* file, const BmpHeader& header, uint8_t* const layers[3], AllocList& list) {
  const int bits = header.bitCount;
  const size_t fullBytes = (size_t{1} << bits) * kPaletteEntryBytes;
  auto* palette = static_cast<uint8_t*>(AllocListAlloc(&list.count, list.blocks, fullBytes));
  if (palette == nullptr) return 0;
  // Indices beyond the stored entries give black.
  std::memset(palette, 0, fullBytes);
  const size_t storedBytes = PaletteEntryCount(header) * kPaletteEntryBytes;
  if (std::fread(palette, 1, storedBytes, file) != storedBytes) return 0;
  SeekPixelData(file, header.pixelOffset, static_cast<long>(kBmpHeaderBytes + storedBytes));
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

DataSet* ReadOpenedBmp(FILE* file) {
  uint8_t headerBytes[kBmpHeaderBytes];
  if (std::fread(headerBytes, 1, sizeof headerBytes, file) != sizeof headerBytes) return nullptr;
  const BmpHeader header = DecodeBmpHeader(headerBytes);
  if (!IsReadableBmp(header)) return nullptr;

  AllocList list;
  uint8_t* layers[3] = {};
  DataSet* set = NewPictureSet(static_cast<int16_t>(header.width), static_cast<int16_t>(header.height), list, layers);
  const int ok = set != nullptr && (header.bitCount == 24 ? ReadTrueColourPixels(file, header, layers, list)
                                                          : ReadPalettePixels(file, header, layers, list));
  if (!ok) {
    AllocListReleaseAll(&list.count, list.blocks);
    return nullptr;
  }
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
