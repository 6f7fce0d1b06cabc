// The lattices the host builds itself: up to four layers that stay the host's (its float
// planes, or the byte layers LatticeLoader read), handed to ForwardTransform, and the
// float layers InverseTransform hands back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "library/library_session.h"

namespace cli {

struct HostLattice {
  LatticeRecord record{};
  DataItem item{};
  DataSet set{};
  // `layers[k]` null leaves layer k out. Sizes must already be checked to fit 16 bits.
  HostLattice(const int64_t sizes[3], const float scales[3], int32_t imageFlag, float* const layers[VX_LAYER_SLOTS]);
  HostLattice(const int64_t sizes[3], const float scales[3], int32_t imageFlag,
              uint8_t* const layers[VX_LAYER_SLOTS]);
  HostLattice(const HostLattice&) = delete;
  HostLattice& operator=(const HostLattice&) = delete;

 private:
  void Build(const int64_t sizes[3], const float scales[3], int32_t imageFlag, void* const layers[VX_LAYER_SLOTS],
             int16_t type);
};

// Layer `k` of InverseTransform's lattice, owned by `restored`; null with a message when
// the layer is missing, is not float or has other sizes.
const float* FloatLayerOf(const OwnedSet& restored, int k, const int64_t sizes[3], std::string* error);

// Copies layer `k` of InverseTransform's lattice into `into` (`count` samples); false
// with a message when the layer is missing, is not float or has other sizes.
bool TakeFloatLayer(const OwnedSet& restored, int k, const int64_t sizes[3], float* into, std::string* error);

}  // namespace cli
