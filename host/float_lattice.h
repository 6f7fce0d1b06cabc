// The lattices the host builds itself: up to four float layers that stay the host's,
// handed to ForwardTransform, and the float layers InverseTransform hands back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "library_session.h"

namespace cli {

struct FloatLattice {
  LatticeRecord record{};
  DataItem item{};
  DataSet set{};
  // `layers[k]` null leaves layer k out. Sizes must already be checked to fit 16 bits.
  FloatLattice(const int64_t sizes[3], const float scales[3], int32_t imageFlag, float* const layers[VX_LAYER_SLOTS]);
  FloatLattice(const FloatLattice&) = delete;
  FloatLattice& operator=(const FloatLattice&) = delete;
};

// Layer `k` of InverseTransform's lattice, owned by `restored`; null with a message when
// the layer is missing, is not float or has other sizes.
const float* FloatLayerOf(const OwnedSet& restored, int k, const int64_t sizes[3], std::string* error);

// Copies layer `k` of InverseTransform's lattice into `into` (`count` samples); false
// with a message when the layer is missing, is not float or has other sizes.
bool TakeFloatLayer(const OwnedSet& restored, int k, const int64_t sizes[3], float* into, std::string* error);

}  // namespace cli
