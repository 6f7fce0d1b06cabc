// Shared fixtures of the kernel tests: random lattices, per-layer buffers and the
// geometry of a stored size triple.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "vexlar/records.h"
#include "kernels/layer_arrays.h"
#include "support/reference_transforms.h"
#include "transform/geometry.h"

namespace kernel_fixtures {

// The padded, compacted geometry of stored sizes (powers of two, or multiples of 8).
inline TransformGeometry GeometryOf(int s0, int s1, int s2, bool blockDct = false) {
  const int16_t sizes[3] = {static_cast<int16_t>(s0), static_cast<int16_t>(s1), static_cast<int16_t>(s2)};
  TransformGeometry g{};
  EXPECT_TRUE(BuildTransformGeometry(sizes, sizes, blockDct, true, &g, nullptr));
  return g;
}

// Stored lattice sizes, the parameter of the tables of shapes.
struct StoredSizes {
  int stored[3];
  int Count() const { return stored[0] * stored[1] * stored[2]; }
};

// "16x8x4": how a shape reads in test names and messages.
inline std::string ShapeText(const int sizes[3]) {
  return std::to_string(sizes[0]) + "x" + std::to_string(sizes[1]) + "x" + std::to_string(sizes[2]);
}

inline void PrintTo(const StoredSizes& shape, std::ostream* out) { *out << ShapeText(shape.stored); }

// Names the tests of a table of shapes by their shape.
inline std::string ShapeName(const ::testing::TestParamInfo<StoredSizes>& shape) {
  return ShapeText(shape.param.stored);
}

inline TransformGeometry GeometryOf(const StoredSizes& shape, bool blockDct = false) {
  return GeometryOf(shape.stored[0], shape.stored[1], shape.stored[2], blockDct);
}

// The geometry of an inverse run: the stored coefficients fill the padded grid.
inline TransformGeometry StoredAsPadded(TransformGeometry g) {
  for (int a = 0; a < 3; ++a) g.origSizes[a] = g.sizes[a];
  return g;
}

inline reference::Shape ShapeOf(const TransformGeometry& g) { return {g.sizes[0], g.sizes[1], g.sizes[2]}; }

// Uniform samples in [-1, 1), exactly representable as floats.
inline std::vector<float> RandomFloats(size_t n, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> values(n);
  for (float& v : values) v = uniform(engine);
  return values;
}

// Stored samples of one element type, and the values the loaders read from them.
struct StoredLayer {
  int16_t type;
  std::vector<unsigned char> bytes;
  std::vector<double> values;
};

template <typename T>
void Append(StoredLayer& layer, T value) {
  const size_t at = layer.bytes.size();
  layer.bytes.resize(at + sizeof(T));
  std::memcpy(layer.bytes.data() + at, &value, sizeof(T));
}

// n random elements of `type` (complex: 2n values, real part first).
inline StoredLayer RandomStoredLayer(int16_t type, size_t n, unsigned seed) {
  StoredLayer layer{type, {}, {}};
  std::mt19937 engine(seed);
  std::uniform_int_distribution<int> integer(-100000, 100000);
  const size_t values = type == ELEM_C64 ? 2 * n : n;
  for (size_t i = 0; i < values; ++i) {
    const int r = integer(engine);
    switch (type) {
      case ELEM_U8: Append<uint8_t>(layer, static_cast<uint8_t>(r & 0xFF)); layer.values.push_back(r & 0xFF); break;
      case ELEM_S8: Append<int8_t>(layer, static_cast<int8_t>(r % 128)); layer.values.push_back(r % 128); break;
      case ELEM_S16: Append<int16_t>(layer, static_cast<int16_t>(r % 30000)); layer.values.push_back(r % 30000); break;
      case ELEM_S32: Append<int32_t>(layer, r * 16); layer.values.push_back(r * 16.0); break;
      case ELEM_F32:
      case ELEM_C64: Append<float>(layer, r / 1024.0f); layer.values.push_back(r / 1024.0); break;
      case ELEM_F64: Append<double>(layer, r / 256.0); layer.values.push_back(r / 256.0); break;
      default: break;
    }
  }
  return layer;
}

constexpr int16_t kRealTypes[6] = {ELEM_U8, ELEM_S8, ELEM_S16, ELEM_S32, ELEM_F32, ELEM_F64};

// Working arrays of one size for up to four layers.
struct Buffers {
  std::vector<std::vector<float>> data;
  float* pointers[kMaxLayers] = {};
  Buffers(int count, size_t floats, float fill = 0.0f) : data(count, std::vector<float>(floats, fill)) {
    for (int k = 0; k < count; ++k) pointers[k] = data[k].data();
  }
  // Copies into layer k without moving its storage, so the pointers stay valid.
  void Set(int k, const std::vector<float>& values) { std::copy(values.begin(), values.end(), data[k].begin()); }
  operator LayerArrays() const { return pointers; }
};

// Source pointers of stored layers.
struct Sources {
  const void* pointers[kMaxLayers] = {};
  int16_t types[kMaxLayers] = {};
  explicit Sources(const std::vector<StoredLayer>& layers) {
    for (size_t k = 0; k < layers.size(); ++k) Set(k, layers[k]);
  }
  explicit Sources(const StoredLayer& layer) { Set(0, layer); }
  // The pointers refer into the stored layers, which must outlive this object.
  explicit Sources(std::vector<StoredLayer>&&) = delete;
  explicit Sources(StoredLayer&&) = delete;
  Sources(const Buffers& buffers, int16_t type) {
    for (size_t k = 0; k < buffers.data.size(); ++k) {
      pointers[k] = buffers.pointers[k];
      types[k] = type;
    }
  }
  operator SourceLayerArrays() const { return pointers; }

 private:
  void Set(size_t k, const StoredLayer& layer) {
    pointers[k] = layer.bytes.data();
    types[k] = layer.type;
  }
};

// The stored values of a layer placed on the padded grid (zeros beyond origSizes).
inline std::vector<double> PaddedValues(const StoredLayer& layer, const TransformGeometry& g) {
  std::vector<double> padded(g.elementCount, 0.0);
  const int o0 = g.origSizes[0], o1 = g.origSizes[1], o2 = g.origSizes[2];
  for (int z = 0; z < o2; ++z)
    for (int y = 0; y < o1; ++y)
      for (int x = 0; x < o0; ++x)
        padded[x + g.sizes[0] * (y + g.sizes[1] * z)] = layer.values[x + o0 * (y + o1 * z)];
  return padded;
}

inline std::vector<reference::Complex> AsComplex(const std::vector<double>& real) {
  return std::vector<reference::Complex>(real.begin(), real.end());
}

inline std::vector<reference::Complex> ComplexOf(const std::vector<float>& pairs) {
  std::vector<reference::Complex> values(pairs.size() / 2);
  for (size_t i = 0; i < values.size(); ++i) values[i] = {pairs[2 * i], pairs[2 * i + 1]};
  return values;
}

inline std::vector<double> DoublesOf(const std::vector<float>& floats) {
  return std::vector<double>(floats.begin(), floats.end());
}

inline double MaxDifference(const std::vector<float>& a, const std::vector<float>& b) {
  double largest = 0;
  for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::fabs(double(a[i]) - double(b[i])));
  return largest;
}

// What two single-precision evaluations of the same sums may differ by: a few units in
// the last place of the largest value (and 1e-30 so that equal zeros pass).
inline double RoundingBound(const std::vector<float>& values) {
  double largest = 0;
  for (float v : values) largest = std::max(largest, std::fabs(double(v)));
  return 8 * 6e-8 * largest + 1e-30;
}

// The single-precision error budget of a transform over `elements` samples.
inline double FloatTolerance(int elements) { return 3e-7 * std::max(1.0, std::log2(static_cast<double>(elements))); }

}  // namespace kernel_fixtures
