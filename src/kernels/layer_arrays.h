// Per-layer array pointers. Every kernel processes up to kMaxLayers layers of one lattice
// in one call, so that the index arithmetic and the tables serve all of them: on strided
// walks the layers take turns innermost; contiguous lines and blocks that fit in cache
// are finished layer by layer.
#pragma once

constexpr int kMaxLayers = 4;

// Working arrays: 32-bit floats, or complex values as interleaved (re, im) float pairs.
using LayerArrays = float* const*;
// Stored layers read by the loaders, of any element type.
using SourceLayerArrays = const void* const*;

// Per-layer pointers re-typed for one kernel call, e.g. untyped layer buffers viewed as
// float working arrays, or working arrays passed as the source of an in-place load.
// Slots beyond `count` are null.
template <typename Element>
class LayerPointers {
 public:
  template <typename From>
  LayerPointers(From* const* arrays, int count) {
    for (int k = 0; k < count && k < kMaxLayers; ++k) pointers_[k] = static_cast<Element*>(arrays[k]);
  }
  operator Element* const*() const { return pointers_; }

 private:
  Element* pointers_[kMaxLayers] = {};
};
