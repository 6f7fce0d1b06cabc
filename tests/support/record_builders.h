// Input sets as a host builds them: one item, a record on the test's own storage.
#pragma once

#include <cstring>
#include <vector>

#include "vexlar/records.h"

template <typename Record>
struct HostSet {
  Record record{};
  DataItem item{};
  DataSet set{};
  explicit HostSet(int32_t typeId) {
    item.typeId = typeId;
    item.record = &record;
    item.recordSize = static_cast<int32_t>(sizeof(Record));
    item.pending = 1;
    set.itemCount = 1;
    set.items = &item;
  }
  // The item and set point into the object itself.
  HostSet(const HostSet&) = delete;
  HostSet& operator=(const HostSet&) = delete;
};

struct HostLattice : HostSet<LatticeRecord> {
  HostLattice(int16_t x, int16_t y, int16_t z) : HostSet(DATA_LATTICE) {
    const int16_t sizes[3] = {x, y, z};
    std::memcpy(record.sizes, sizes, sizeof sizes);
    const float scales[3] = {1.0f, 1.0f, 1.0f};
    std::memcpy(record.scales, scales, sizeof scales);
    record.imageFlag = 1;
  }
  // Attaches a layer buffer owned by the test.
  template <typename T>
  void SetLayer(int k, int16_t type, std::vector<T>& samples) {
    record.layers[k] = samples.data();
    record.layerTypes[k] = type;
  }
};

struct HostVolume : HostSet<VolumeRecord> {
  std::vector<int16_t> voxels;
  HostVolume(int16_t x, int16_t y, int16_t z) : HostSet(DATA_VOLUME) {
    const int16_t sizes[3] = {x, y, z};
    std::memcpy(record.sizes, sizes, sizeof sizes);
    voxels.resize(static_cast<size_t>(x > 0 ? x : 0) * (y > 0 ? y : 0) * (z > 0 ? z : 0));
    for (size_t i = 0; i < voxels.size(); ++i) voxels[i] = static_cast<int16_t>(i * 37 - 400);
    record.voxels = voxels.data();
  }
};
