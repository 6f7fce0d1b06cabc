/*
 * Wraps planes the host already holds in a one-item lattice set, and reads float layers back out
 * of a returned one. On the way in only pointers are stored, so the planes must outlive the
 * HostLattice. On the way out FloatLayerOf checks sizes and type before it gives out a pointer,
 * and TakeFloatLayer relies on that check for its copy.
 */
#include "library/host_lattice.h"

#include <algorithm>
#include <cstring>

#include "library/host_sets.h"

namespace cli {

HostLattice::HostLattice(const int64_t sizes[3], const float scales[3], int32_t imageFlag,
                         float* const layers[VX_LAYER_SLOTS]) {
  void* planes[VX_LAYER_SLOTS];
  std::copy(layers, layers + VX_LAYER_SLOTS, planes);
  Build(sizes, scales, imageFlag, planes, ELEM_F32);
}

HostLattice::HostLattice(const int64_t sizes[3], const float scales[3], int32_t imageFlag,
                         uint8_t* const layers[VX_LAYER_SLOTS]) {
  void* planes[VX_LAYER_SLOTS];
  std::copy(layers, layers + VX_LAYER_SLOTS, planes);
  Build(sizes, scales, imageFlag, planes, ELEM_U8);
}

void HostLattice::Build(const int64_t sizes[3], const float scales[3], int32_t imageFlag,
                        void* const layers[VX_LAYER_SLOTS], int16_t type) {
  const int16_t shortSizes[3] = {static_cast<int16_t>(sizes[0]), static_cast<int16_t>(sizes[1]),
                                 static_cast<int16_t>(sizes[2])};
  std::memcpy(record.sizes, shortSizes, sizeof shortSizes);
  std::memcpy(record.scales, scales, sizeof record.scales);
  int16_t types[VX_LAYER_SLOTS] = {};
  // One element type serves the whole lattice; a layer left out keeps a type of zero beside its
  // null pointer.
  for (int k = 0; k < VX_LAYER_SLOTS; ++k)
    if (layers[k] != nullptr) types[k] = type;
  std::memcpy(record.layers, layers, sizeof record.layers);
  std::memcpy(record.layerTypes, types, sizeof types);
  record.imageFlag = imageFlag;
  // The set points to `item` and the item to `record`, both inside this object, which is why it
  // cannot be copied.
  MakeOneItemSet(DATA_LATTICE, &record, sizeof record, &item, &set);
}

const float* FloatLayerOf(const OwnedSet& restored, int k, const int64_t sizes[3], std::string* error) {
  LatticeRecord record;
  // The copied record still points at the samples in `restored`, so the returned pointer is valid
  // only while that set lives.
  std::memcpy(&record, restored.FirstRecord(), sizeof record);
  for (int axis = 0; axis < 3; ++axis) {
    if (record.sizes[axis] == sizes[axis]) continue;
    *error = "InverseTransform returned a lattice of other sizes";
    return nullptr;
  }
  if (record.layerTypes[k] != ELEM_F32 || record.layers[k] == nullptr) {
    *error = "InverseTransform returned layer " + std::to_string(k + 1) + " in another type";
    return nullptr;
  }
  return static_cast<const float*>(record.layers[k]);
}

bool TakeFloatLayer(const OwnedSet& restored, int k, const int64_t sizes[3], float* into, std::string* error) {
  const float* layer = FloatLayerOf(restored, k, sizes, error);
  if (layer == nullptr) return false;
  // `into` needs room for the product of the sizes: 640 x 480 x 1 takes 307,200 floats. The size
  // check in FloatLayerOf keeps the copy within the source layer.
  const size_t count =
      static_cast<size_t>(sizes[0]) * static_cast<size_t>(sizes[1]) * static_cast<size_t>(sizes[2]);
  std::memcpy(into, layer, count * sizeof(float));
  return true;
}

}  // namespace cli
