// LatticeSaver: the first three layers of a two-dimensional picture lattice become an
// uncompressed 24-bit Windows bitmap (blue, green, red), the lattice's row 0 the top row
// of the picture. A refused lattice or a failed write leaves an existing file as it was.
#include <cstdio>
#include <cstring>

#include "bmpio/bmp_format.h"
#include "bmpio/bmp_setup_path.h"
#include "bmpio/file_replace.h"
#include "bmpio/layer_bytes.h"
#include "frame/data_set.h"
#include "frame/entry_points.h"
#include "frame/heap.h"

namespace {

// The lattice of the input's first item when it is a picture the saver can write: a
// lattice record, at most one slice, imageFlag 1, three convertible layers with buffers
// and both sides positive.
const LatticeRecord* WritablePicture(DataSet* input) {
  const DataItem* item = FirstItemOfType(input, DATA_LATTICE);
  if (item == nullptr) return nullptr;
  const auto* lattice = static_cast<const LatticeRecord*>(item->record);
  if (lattice->sizes[2] > 1 || lattice->imageFlag != 1 || lattice->sizes[0] <= 0 || lattice->sizes[1] <= 0)
    return nullptr;
  for (int k = 0; k < 3; ++k)
    if (!IsByteConvertible(lattice->layerTypes[k]) || lattice->layers[k] == nullptr) return nullptr;
  return lattice;
}

BmpHeader TrueColourHeader(int32_t w, int32_t h) {
  const auto imageBytes = static_cast<uint32_t>(BmpRowBytes(w, 24) * h);
  BmpHeader header{};
  header.type = kBmpSignature;
  header.fileSize = imageBytes + kBmpHeaderBytes;
  header.pixelOffset = kBmpHeaderBytes;
  header.infoSize = kBmpInfoHeaderBytes;
  header.width = w;
  header.height = h;
  header.planes = 1;
  header.bitCount = 24;
  header.compression = BMP_RGB;
  header.imageSize = imageBytes;
  return header;
}

// Writes the header and the rows, bottom row of the picture first, through `row` (one
// padded row of bytes). Returns 1 when every byte was written.
int WritePicture(const LatticeRecord& lattice, FILE* file, uint8_t* row) {
  const int32_t w = lattice.sizes[0];
  const int32_t h = lattice.sizes[1];
  uint8_t header[kBmpHeaderBytes];
  EncodeBmpHeader(TrueColourHeader(w, h), header);
  if (std::fwrite(header, 1, sizeof header, file) != sizeof header) return 0;
  const auto rowBytes = static_cast<size_t>(BmpRowBytes(w, 24));
  std::memset(row, 0, rowBytes);  // the padding stays zero
  for (int32_t y = h - 1; y >= 0; --y) {
    for (int k = 0; k < 3; ++k)
      ConvertSamplesToBytes(lattice.layers[k], lattice.layerTypes[k], int64_t{w} * y, w, row + k, 3);
    if (std::fwrite(row, 1, rowBytes, file) != rowBytes) return 0;
  }
  return 1;
}

void WriteBmpLattice(const SetupBlock* setup, DataSet* input) {
  const char* path = SetupFilePath(setup);
  const LatticeRecord* lattice = WritablePicture(input);
  if (path == nullptr || lattice == nullptr) return;
  auto* row = static_cast<uint8_t*>(VxAlloc(static_cast<size_t>(BmpRowBytes(lattice->sizes[0], 24))));
  FileReplacement replacement;
  if (row != nullptr && BeginReplacement(path, replacement))
    FinishReplacement(replacement, path, WritePicture(*lattice, replacement.file, row));
  VxFree(row);
}

}  // namespace

DataSet* VX_CALL LatticeSaver_MAIN_MODULE_FUNC(SetupBlock* setup, DataSet* input, void*) noexcept {
  WriteBmpLattice(setup, input);
  // The input is consumed whether or not a file was written.
  if (input != nullptr && input->itemCount >= 1 && input->items != nullptr) input->items[0].pending = 0;
  return nullptr;
}
