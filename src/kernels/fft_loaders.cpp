#include "kernels/fft.h"

#include <cstring>
#include <utility>

#include "frame/element_types.h"
#include "kernels/bit_reversal.h"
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

bool IsLoadableType(int16_t type) { return IsRealType(type) || type == ELEM_C64; }
bool IsWorkingType(int16_t type) { return type == ELEM_F32 || type == ELEM_C64; }
int WorkingWidth(int16_t type) { return type == ELEM_C64 ? 2 : 1; }

// Index k of a row written at position map(k): the identity or a bit reversal.
struct RowOrder {
  bool reversed;
  BitReversal reversal;
  int operator()(int n) const { return reversed ? reversal(n) : n; }
};

template <typename Stored>
float StoredValue(const unsigned char* bytes, int x) {
  return static_cast<float>(LoadElement<Stored>(bytes, x));
}

// One destination row of `length` elements of `width` floats from the n stored real
// elements at `bytes` (the rest zero), element x at position order(x).
template <typename Stored>
void ConvertRealRow(const unsigned char* bytes, int n, float* out, int length, int width, const RowOrder& order) {
  for (int x = 0; x < n; ++x) {
    float* at = out + static_cast<size_t>(width) * order(x);
    at[0] = StoredValue<Stored>(bytes, x);
    if (width == 2) at[1] = 0.0f;
  }
  for (int x = n; x < length; ++x)
    for (int w = 0; w < width; ++w) out[static_cast<size_t>(width) * order(x) + w] = 0.0f;
}

void ConvertComplexRow(const unsigned char* bytes, int n, float* out, int length, int width, const RowOrder& order) {
  for (int x = 0; x < n; ++x) {
    float pair[2];
    std::memcpy(pair, bytes + static_cast<size_t>(x) * sizeof pair, sizeof pair);
    float* at = out + static_cast<size_t>(width) * order(x);
    at[0] = pair[0];
    if (width == 2) at[1] = pair[1];
  }
  for (int x = n; x < length; ++x)
    for (int w = 0; w < width; ++w) out[static_cast<size_t>(width) * order(x) + w] = 0.0f;
}

// The packed row: pair m = (x[2m], x[2m+1]) of the n stored samples (zero beyond them)
// at complex position order(m) of `half`.
template <typename Stored>
void PackRealRow(const unsigned char* bytes, int n, float* out, int half, const RowOrder& order) {
  int m = 0;
  for (; 2 * m + 1 < n && m < half; ++m) {
    float* at = out + 2 * static_cast<size_t>(order(m));
    at[0] = StoredValue<Stored>(bytes, 2 * m);
    at[1] = StoredValue<Stored>(bytes, 2 * m + 1);
  }
  if (2 * m < n && m < half) {
    float* at = out + 2 * static_cast<size_t>(order(m));
    at[0] = StoredValue<Stored>(bytes, 2 * m);
    at[1] = 0.0f;
    ++m;
  }
  for (; m < half; ++m) {
    float* at = out + 2 * static_cast<size_t>(order(m));
    at[0] = 0.0f;
    at[1] = 0.0f;
  }
}

// A row of stored elements converted into a destination row in the given order.
void ConvertRow(const unsigned char* bytes, int16_t type, int n, float* out, int length, int width,
                const RowOrder& order) {
  const bool real = VisitRealType(type, [&](auto zero) {
    ConvertRealRow<decltype(zero)>(bytes, n, out, length, width, order);
  });
  if (!real) ConvertComplexRow(bytes, n, out, length, width, order);
}

void PackRow(const unsigned char* bytes, int16_t type, int n, float* out, int half, const RowOrder& order) {
  VisitRealType(type, [&](auto zero) { PackRealRow<decltype(zero)>(bytes, n, out, half, order); });
}

void SwapElements(float* a, float* b, int width) {
  for (int w = 0; w < width; ++w) std::swap(a[w], b[w]);
}

// Bit-reverses the order of the `length` elements of one row in place.
void ReverseRow(float* row, int length, int width) {
  const BitReversal reversal(length);
  for (int n = 0; n < length; ++n) {
    const int j = reversal(n);
    if (j > n) SwapElements(row + n * width, row + j * width, width);
  }
}

// Exchanges element x of row a with element order(x) of row b for every x.
void ExchangeRows(float* a, float* b, int length, int width, const RowOrder& order) {
  for (int n = 0; n < length; ++n) SwapElements(a + n * width, b + order(n) * width, width);
}

int Clamp(int stored, int padded) { return stored < padded ? stored : padded; }

// The stored extent that lands in the padded grid.
struct Extent {
  int x, y, z;
};

Extent StoredExtent(const int16_t origSizes[3], const int16_t sizes[3]) {
  return {Clamp(origSizes[0], sizes[0]), Clamp(origSizes[1], sizes[1]), Clamp(origSizes[2], sizes[2])};
}

// The stored elements of row (y, z) that land in a destination row of `rowLength`:
// their first byte and count (0 for a row of padding).
struct StoredRow {
  const unsigned char* bytes;
  int count;
};

StoredRow StoredRowOf(const void* source, int16_t type, const int16_t origSizes[3], const Extent& stored, int y,
                      int z, int rowLength) {
  if (y >= stored.y || z >= stored.z) return {nullptr, 0};
  const size_t first = static_cast<size_t>(origSizes[0]) * (y + static_cast<size_t>(origSizes[1]) * z);
  return {static_cast<const unsigned char*>(source) + first * static_cast<size_t>(ElementSize(type)),
          stored.x < rowLength ? stored.x : rowLength};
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
  const RowOrder natural = {false, BitReversal(1)};
  for (int k = 0; k < count; ++k)
    for (int z = 0; z < sizes[2]; ++z)
      for (int y = 0; y < sizes[1]; ++y) {
        float* row = destinations[k] + static_cast<size_t>(sizes[0]) * (y + static_cast<size_t>(sizes[1]) * z);
        const StoredRow from = StoredRowOf(sources[k], sourceTypes[k], origSizes, stored, y, z, sizes[0]);
        ConvertRow(from.bytes, sourceTypes[k], from.count, row, sizes[0], 1, natural);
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
  const RowOrder order = {true, BitReversal(half)};
  for (int k = 0; k < count; ++k)
    EachRowWithImage(sizes, [&](int y, int z, int ry, int rz) {
      float* row = destinations[k] + 2 * static_cast<size_t>(half) * (ry + static_cast<size_t>(sizes[1]) * rz);
      const StoredRow from = StoredRowOf(sources[k], sourceTypes[k], origSizes, stored, y, z, 2 * half);
      PackRow(from.bytes, sourceTypes[k], from.count, row, half, order);
    });
  return 1;
}

namespace {

void LoadBitReversedCopy(SourceLayerArrays sources, LayerArrays destinations, const int16_t origSizes[3],
                         const int16_t sizes[3], const int16_t sourceTypes[], const int16_t destinationTypes[],
                         int count, const bool reversed[3]) {
  const Extent stored = StoredExtent(origSizes, sizes);
  const RowOrder order = {reversed[0], BitReversal(sizes[0])};
  for (int k = 0; k < count; ++k) {
    const int width = WorkingWidth(destinationTypes[k]);
    EachRowWithImage(sizes, [&](int y, int z, int ry, int rz) {
      const int destY = reversed[1] ? ry : y;
      const int destZ = reversed[2] ? rz : z;
      float* row =
          destinations[k] + width * static_cast<size_t>(sizes[0]) * (destY + static_cast<size_t>(sizes[1]) * destZ);
      const StoredRow from = StoredRowOf(sources[k], sourceTypes[k], origSizes, stored, y, z, sizes[0]);
      ConvertRow(from.bytes, sourceTypes[k], from.count, row, sizes[0], width, order);
    });
  }
}

void LoadBitReversedInPlace(LayerArrays arrays, const int16_t sizes[3], const int16_t types[], int count,
                            const bool reversed[3]) {
  const RowOrder order = {reversed[0], BitReversal(sizes[0])};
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
        ExchangeRows(row, image, sizes[0], width, order);
      }
    });
  }
}

}  // namespace

int LoadBitReversed(SourceLayerArrays sources, LayerArrays destinations, const int16_t origSizes[3],
                    const int16_t sizes[3], const int16_t logSizes[3], const int16_t sourceTypes[],
                    const int16_t destinationTypes[], int dims, int count, ReversedAxes axisSelector, LoadMode mode) {
  (void)logSizes;  // the bit reversal follows the lengths
  if (!AcceptedDims(dims)) return 0;
  for (int k = 0; k < count; ++k)
    if (!IsLoadableType(sourceTypes[k]) || !IsWorkingType(destinationTypes[k])) return 0;
  const bool reversed[3] = {axisSelector == 0 || axisSelector == 3, axisSelector == 1 || axisSelector == 3,
                            axisSelector == 2 || axisSelector == 3};
  if (mode == kLoadInPlace)
    LoadBitReversedInPlace(destinations, sizes, destinationTypes, count, reversed);
  else
    LoadBitReversedCopy(sources, destinations, origSizes, sizes, sourceTypes, destinationTypes, count, reversed);
  return 1;
}
