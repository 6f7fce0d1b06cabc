// LatticeSaver: the first three layers of a two-dimensional picture lattice become an
// uncompressed 24-bit Windows bitmap (blue, green, red), the lattice's row 0 the top row
// of the picture. A refused lattice or a failed write leaves an existing file as it was.
#include <cstdio>
#include <cstring>

#include "bmpio/bmp_format.h"
#include "bmpio/bmp_setup_path.h"
#include "bmpio/file_replace.h"
#include "bmpio/layer_bytes.h"
#include "bmpio/pixel_interleave.h"
#include "frame/data_set.h"
#include "vexlar/entry_points.h"
#include "frame/heap.h"

namespace {

// The lattice of the input's first item when it is a picture the saver can write: a
// lattice record of exactly one slice, imageFlag 1, three convertible layers with
// buffers and both sides positive. A slice count of 0 or less declares layers without
// samples, so even one row would be read beyond their end.
const LatticeRecord* WritablePicture(DataSet* input) {
  const DataItem* item = FirstItemOfType(input, DATA_LATTICE);
  if (item == nullptr) return nullptr;
  const auto* lattice = static_cast<const LatticeRecord*>(item->record);
  if (lattice->sizes[2] != 1 || lattice->imageFlag != 1 || lattice->sizes[0] <= 0 || lattice->sizes[1] <= 0)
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

// Row y of layer k as bytes: the layer's own samples when they are bytes, else their
// conversion into `scratch`.
const uint8_t* LayerRowBytes(const LatticeRecord& lattice, int k, int32_t y, uint8_t* scratch) {
  const int32_t w = lattice.sizes[0];
  const int16_t type = lattice.layerTypes[k];
  const void* layer = lattice.layers[k];
  if (type == ELEM_U8) return static_cast<const uint8_t*>(layer) + int64_t{w} * y;
  ConvertSamplesToBytes(layer, type, int64_t{w} * y, w, scratch);
  return scratch;
}

// The working buffer: BmpRowsPerTransfer padded file rows, then three converted layer
// rows.
struct WorkLayout {
  size_t rowBytes;
  int32_t rowsPerWrite;
  size_t totalBytes;
};

WorkLayout WorkLayoutFor(int32_t w, int32_t h) {
  const int64_t rowBytes = BmpRowBytes(w, 24);
  const int32_t rows = BmpRowsPerTransfer(rowBytes, h);
  return {static_cast<size_t>(rowBytes), rows,
          static_cast<size_t>(rowBytes * rows) + size_t{3} * static_cast<size_t>(w)};
}

// Writes the header and the rows, bottom row of the picture first, through `work`.
// Returns 1 when every byte was written.
int WritePicture(const LatticeRecord& lattice, const WorkLayout& layout, FILE* file, uint8_t* work) {
  const int32_t w = lattice.sizes[0];
  const int32_t h = lattice.sizes[1];
  uint8_t header[kBmpHeaderBytes];
  EncodeBmpHeader(TrueColourHeader(w, h), header);
  if (std::fwrite(header, 1, sizeof header, file) != sizeof header) return 0;
  uint8_t* scratch = work + layout.rowBytes * static_cast<size_t>(layout.rowsPerWrite);
  std::memset(work, 0, layout.rowBytes * static_cast<size_t>(layout.rowsPerWrite));  // the padding stays zero
  for (int32_t y = h - 1; y >= 0;) {
    const int32_t rows = y + 1 < layout.rowsPerWrite ? y + 1 : layout.rowsPerWrite;
    for (int32_t r = 0; r < rows; ++r, --y) {
      const uint8_t* channel[3];
      for (int k = 0; k < 3; ++k) channel[k] = LayerRowBytes(lattice, k, y, scratch + size_t(k) * size_t(w));
      InterleavePixels(channel[0], channel[1], channel[2], work + layout.rowBytes * static_cast<size_t>(r), w);
    }
    const size_t bytes = layout.rowBytes * static_cast<size_t>(rows);
    if (std::fwrite(work, 1, bytes, file) != bytes) return 0;
  }
  return 1;
}

void WriteBmpLattice(const SetupBlock* setup, DataSet* input) {
  const char* path = SetupFilePath(setup);
  const LatticeRecord* lattice = WritablePicture(input);
  if (path == nullptr || lattice == nullptr) return;
  const WorkLayout layout = WorkLayoutFor(lattice->sizes[0], lattice->sizes[1]);
  auto* work = static_cast<uint8_t*>(VxAlloc(layout.totalBytes));
  FileReplacement replacement;
  if (work != nullptr && BeginReplacement(path, replacement))
    FinishReplacement(replacement, WritePicture(*lattice, layout, replacement.file, work));
  VxFree(work);
}

}  // namespace

DataSet* VX_CALL LatticeSaver_MAIN_MODULE_FUNC(SetupBlock* setup, DataSet* input, void*) noexcept {
  WriteBmpLattice(setup, input);
  // The input is consumed whether or not a file was written.
  if (input != nullptr && input->itemCount >= 1 && input->items != nullptr) input->items[0].pending = 0;
  return nullptr;
}
