#include "kernels/fft.h"

#include <cstring>
#include <utility>

#include "vexlar/records.h"

namespace {

// Advances j, the bit-reversed image of n within 0 ... length-1, from n to n + 1.
int NextBitReversed(int j, int length) {
  int k = length / 2;
  while (k >= 1 && k <= j) {
    j -= k;
    k /= 2;
  }
  return j + k;
}

bool IsRealType(int16_t type) {
  switch (type) {
    case ELEM_U8:
    case ELEM_S8:
    case ELEM_S16:
    case ELEM_S32:
    case ELEM_F32:
    case ELEM_F64: return true;
    default: return false;
  }
}

bool IsLoadableType(int16_t type) { return IsRealType(type) || type == ELEM_C64; }
bool IsWorkingType(int16_t type) { return type == ELEM_F32 || type == ELEM_C64; }
int WorkingWidth(int16_t type) { return type == ELEM_C64 ? 2 : 1; }

// Converts n stored elements starting at element `first` into floats at out[x * width]
// (and the imaginary part at out[x * width + 1] when width is 2; 0 for real sources).
// Stored elements are read bytewise: a host buffer need not be aligned for its type.
template <typename Stored>
void ConvertReal(const void* source, size_t first, int n, float* out, int width) {
  const unsigned char* bytes = static_cast<const unsigned char*>(source) + first * sizeof(Stored);
  for (int x = 0; x < n; ++x) {
    Stored value;
    std::memcpy(&value, bytes + x * sizeof(Stored), sizeof value);
    out[x * width] = static_cast<float>(value);
    if (width == 2) out[x * width + 1] = 0.0f;
  }
}

void ConvertComplex(const void* source, size_t first, int n, float* out, int width) {
  const unsigned char* bytes = static_cast<const unsigned char*>(source) + first * 2 * sizeof(float);
  for (int x = 0; x < n; ++x) {
    float pair[2];
    std::memcpy(pair, bytes + x * sizeof pair, sizeof pair);
    out[x * width] = pair[0];
    if (width == 2) out[x * width + 1] = pair[1];
  }
}

void ConvertRow(const void* source, int16_t type, size_t first, int n, float* out, int width) {
  switch (type) {
    case ELEM_U8: ConvertReal<uint8_t>(source, first, n, out, width); break;
    case ELEM_S8: ConvertReal<int8_t>(source, first, n, out, width); break;
    case ELEM_S16: ConvertReal<int16_t>(source, first, n, out, width); break;
    case ELEM_S32: ConvertReal<int32_t>(source, first, n, out, width); break;
    case ELEM_F32: ConvertReal<float>(source, first, n, out, width); break;
    case ELEM_F64: ConvertReal<double>(source, first, n, out, width); break;
    case ELEM_C64: ConvertComplex(source, first, n, out, width); break;
    default: break;
  }
}

void SwapElements(float* a, float* b, int width) {
  for (int w = 0; w < width; ++w) std::swap(a[w], b[w]);
}

// Bit-reverses the order of the `length` elements of one row in place.
void ReverseRow(float* row, int length, int width) {
  int j = 0;
  for (int n = 0; n < length; ++n) {
    if (j > n) SwapElements(row + n * width, row + j * width, width);
    j = NextBitReversed(j, length);
  }
}

// Exchanges element x of row a with element r(x) of row b for every x.
void ExchangeRowsReversed(float* a, float* b, int length, int width, bool reverse) {
  int j = 0;
  for (int n = 0; n < length; ++n) {
    SwapElements(a + n * width, b + (reverse ? j : n) * width, width);
    j = NextBitReversed(j, length);
  }
}

int Clamp(int stored, int padded) { return stored < padded ? stored : padded; }

// The stored extent that lands in the padded grid.
struct Extent {
  int x, y, z;
};

Extent StoredExtent(const int16_t origSizes[3], const int16_t sizes[3]) {
  return {Clamp(origSizes[0], sizes[0]), Clamp(origSizes[1], sizes[1]), Clamp(origSizes[2], sizes[2])};
}

// Fills destination row (y, z), natural order, from the stored data or with zeros.
void LoadRow(const void* source, int16_t type, const int16_t origSizes[3], const Extent& stored, int y, int z,
             float* row, int rowLength, int width) {
  int filled = 0;
  if (y < stored.y && z < stored.z) {
    const size_t first = static_cast<size_t>(origSizes[0]) * (y + static_cast<size_t>(origSizes[1]) * z);
    const int n = stored.x < rowLength ? stored.x : rowLength;
    ConvertRow(source, type, first, n, row, width);
    filled = n * width;
  }
  std::memset(row + filled, 0, (rowLength * width - filled) * sizeof(float));
}

bool AcceptedDims(int dims) { return dims >= 0 && dims <= 3; }

// Calls visit(y, z, ry, rz) for every row (y, z) of the grid in natural order, ry and rz
// the bit-reversed images of y and z.
template <typename Visit>
void EachRowWithImage(const int16_t sizes[3], Visit visit) {
  int rz = 0;
  for (int z = 0; z < sizes[2]; ++z) {
    int ry = 0;
    for (int y = 0; y < sizes[1]; ++y) {
      visit(y, z, ry, rz);
      ry = NextBitReversed(ry, sizes[1]);
    }
    rz = NextBitReversed(rz, sizes[2]);
  }
}

}  // namespace

int LoadRealFloat(SourceLayerArrays sources, LayerArrays destinations, const int16_t origSizes[3],
                  const int16_t sizes[3], const int16_t sourceTypes[], int count) {
  for (int k = 0; k < count; ++k)
    if (!IsRealType(sourceTypes[k])) return 0;
  const Extent stored = StoredExtent(origSizes, sizes);
  for (int k = 0; k < count; ++k)
    for (int z = 0; z < sizes[2]; ++z)
      for (int y = 0; y < sizes[1]; ++y) {
        float* row = destinations[k] + static_cast<size_t>(sizes[0]) * (y + static_cast<size_t>(sizes[1]) * z);
        LoadRow(sources[k], sourceTypes[k], origSizes, stored, y, z, row, sizes[0], 1);
      }
  return 1;
}

int LoadRealPacked(SourceLayerArrays sources, LayerArrays destinations, const int16_t origSizes[3],
                   const int16_t sizes[3], const int16_t logSizes[3], const int16_t sourceTypes[], int dims,
                   int count) {
  (void)logSizes;  // the bit reversal follows the lengths
  if (!AcceptedDims(dims)) return 0;
  for (int k = 0; k < count; ++k)
    if (!IsRealType(sourceTypes[k])) return 0;
  const int half = sizes[0] / 2;
  const Extent stored = StoredExtent(origSizes, sizes);
  for (int k = 0; k < count; ++k)
    EachRowWithImage(sizes, [&](int y, int z, int ry, int rz) {
      // The packed row holds the real samples in natural order, two to a complex value.
      float* row = destinations[k] + 2 * static_cast<size_t>(half) * (ry + static_cast<size_t>(sizes[1]) * rz);
      LoadRow(sources[k], sourceTypes[k], origSizes, stored, y, z, row, 2 * half, 1);
      ReverseRow(row, half, 2);
    });
  return 1;
}

namespace {

void LoadBitReversedCopy(SourceLayerArrays sources, LayerArrays destinations, const int16_t origSizes[3],
                         const int16_t sizes[3], const int16_t sourceTypes[], const int16_t destinationTypes[],
                         int count, const bool reversed[3]) {
  const Extent stored = StoredExtent(origSizes, sizes);
  for (int k = 0; k < count; ++k) {
    const int width = WorkingWidth(destinationTypes[k]);
    EachRowWithImage(sizes, [&](int y, int z, int ry, int rz) {
      const int destY = reversed[1] ? ry : y;
      const int destZ = reversed[2] ? rz : z;
      float* row =
          destinations[k] + width * static_cast<size_t>(sizes[0]) * (destY + static_cast<size_t>(sizes[1]) * destZ);
      LoadRow(sources[k], sourceTypes[k], origSizes, stored, y, z, row, sizes[0], width);
      if (reversed[0]) ReverseRow(row, sizes[0], width);
    });
  }
}

void LoadBitReversedInPlace(LayerArrays arrays, const int16_t sizes[3], const int16_t types[], int count,
                            const bool reversed[3]) {
  for (int k = 0; k < count; ++k) {
    const int width = WorkingWidth(types[k]);
    const size_t rowFloats = static_cast<size_t>(width) * sizes[0];
    EachRowWithImage(sizes, [&](int y, int z, int ry, int rz) {
      const int imageY = reversed[1] ? ry : y;
      const int imageZ = reversed[2] ? rz : z;
      // A row and its image trade places once, when the walk reaches the earlier of them.
      if (imageZ < z || (imageZ == z && imageY < y)) return;
      float* row = arrays[k] + rowFloats * (y + static_cast<size_t>(sizes[1]) * z);
      if (imageZ == z && imageY == y) {
        if (reversed[0]) ReverseRow(row, sizes[0], width);
      } else {
        float* image = arrays[k] + rowFloats * (imageY + static_cast<size_t>(sizes[1]) * imageZ);
        ExchangeRowsReversed(row, image, sizes[0], width, reversed[0]);
      }
    });
  }
}

}  // namespace

int LoadBitReversed(SourceLayerArrays sources, LayerArrays destinations, const int16_t origSizes[3],
                    const int16_t sizes[3], const int16_t logSizes[3], const int16_t sourceTypes[],
                    const int16_t destinationTypes[], int dims, int count, int axisSelector, int inPlace) {
  (void)logSizes;  // the bit reversal follows the lengths
  if (!AcceptedDims(dims)) return 0;
  for (int k = 0; k < count; ++k)
    if (!IsLoadableType(sourceTypes[k]) || !IsWorkingType(destinationTypes[k])) return 0;
  const bool reversed[3] = {axisSelector == 0 || axisSelector == 3, axisSelector == 1 || axisSelector == 3,
                            axisSelector == 2 || axisSelector == 3};
  if (inPlace)
    LoadBitReversedInPlace(destinations, sizes, destinationTypes, count, reversed);
  else
    LoadBitReversedCopy(sources, destinations, origSizes, sizes, sourceTypes, destinationTypes, count, reversed);
  return 1;
}
