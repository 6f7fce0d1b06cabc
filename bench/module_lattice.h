// A host's lattice of unsigned-byte or signed 16-bit layers for the module benchmarks,
// filled with a fixed pattern.
#pragma once

#include <cstring>
#include <vector>

#include "vexlar/records.h"

struct ModuleLattice {
  int sizes[3];
  int16_t type;
  std::vector<std::vector<unsigned char>> layers;
  // Zeroed first, so layer slots past count keep null pointers.
  LatticeRecord record{};
  DataItem item{};
  DataSet set{};
  ModuleLattice(int16_t x, int16_t y, int16_t z, int16_t elementType, int count)
      : sizes{x, y, z}, type(elementType), layers(static_cast<size_t>(count)) {
    const int16_t recordSizes[3] = {x, y, z};
    std::memcpy(record.sizes, recordSizes, sizeof recordSizes);
    // Two bytes per element for ELEM_S16 and one for any other type; a 256^3 signed volume takes
    // 33,554,432 bytes.
    const size_t bytes = size_t(x) * size_t(y) * size_t(z) * (type == ELEM_S16 ? 2 : 1);
    for (int k = 0; k < count; ++k) {
      std::vector<unsigned char>& layer = layers[static_cast<size_t>(k)];
      layer.resize(bytes);
      // The cast keeps the low eight bits: for i = 20 in layer 0, 2620 >> 3 = 327, stored as 71. A
      // 16-bit sample is made of two neighbouring pattern bytes.
      for (size_t i = 0; i < bytes; ++i) layer[i] = static_cast<unsigned char>((i * 131 + size_t(k) * 7) >> 3);
      record.layers[k] = layer.data();
      record.layerTypes[k] = type;
    }
    // The set points to the item, the item to the record, and the record to the layers, all inside
    // this object. Copying is deleted because a copy would point back into the original.
    item = DataItem{DATA_LATTICE, &record, static_cast<int32_t>(sizeof record), 0, 0, 1};
    set = DataSet{1, &item, 0};
  }
  ModuleLattice(const ModuleLattice&) = delete;
  ModuleLattice& operator=(const ModuleLattice&) = delete;
  size_t Elements() const { return size_t(sizes[0]) * size_t(sizes[1]) * size_t(sizes[2]); }
  std::vector<const void*> Samples() const {
    std::vector<const void*> samples;
    for (const auto& layer : layers) samples.push_back(layer.data());
    return samples;
  }
};
