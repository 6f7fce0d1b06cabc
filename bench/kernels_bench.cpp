// The kernel procedures of every transform, run directly on float lattices (a 2048 x 2048
// picture of three layers and a 256^3 volume of one) into arrays made once, side by side
// with FFTW doing the same job into arrays made once (fftw_peer.h without the module's
// fresh outputs and conversions back).
#include <memory>
#include <string>
#include <vector>

#include "fftw_peer.h"
#include "side_by_side.h"
#include "transform/geometry.h"
#include "transform/kernel_procedures.h"
#include "vexlar/records.h"
#include "vexlar/setup_blocks.h"

namespace {

// Float layers of one lattice and the geometry every procedure runs on.
struct FloatLattice {
  int sizes[3];
  TransformGeometry geometry{};
  TransformGeometry blockGeometry{};
  int count;
  std::vector<std::vector<float>> layers;
  // Entries past `count` stay null; the others point into `layers`, so a copied lattice would
  // still read the original's buffers.
  const void* sources[kMaxLayers] = {};
  int16_t types[kMaxLayers] = {};

  FloatLattice(int16_t n0, int16_t n1, int16_t n2, int layerCount)
      : sizes{n0, n1, n2}, count(layerCount), layers(static_cast<size_t>(layerCount)) {
    const int16_t lattice[3] = {n0, n1, n2};
    // The geometry must exist before the fill loop, since Elements() reads its elementCount to
    // size the layers. The second build differs only in its third argument and serves the block
    // DCT; the other kinds use the first.
    BuildTransformGeometry(lattice, lattice, false, true, &geometry, nullptr);
    BuildTransformGeometry(lattice, lattice, true, true, &blockGeometry, nullptr);
    for (int k = 0; k < count; ++k) {
      std::vector<float>& layer = layers[static_cast<size_t>(k)];
      layer.resize(Elements());
      // Gives whole numbers from -125 to 125: for i = 2 and k = 1, (262 + 7) % 251 is 18, so the
      // sample is -107.
      for (size_t i = 0; i < layer.size(); ++i) layer[i] = float((i * 131 + size_t(k) * 7) % 251) - 125.0f;
      sources[k] = layer.data();
      types[k] = ELEM_F32;
    }
  }
  size_t Elements() const { return static_cast<size_t>(geometry.elementCount); }
  std::vector<const void*> Samples() const { return std::vector<const void*>(sources, sources + count); }
};

FloatLattice& Picture() {
  // Built at the first call and kept until exit, so the calls returned by Ours may hold a
  // reference to it.
  static FloatLattice picture(2048, 2048, 1, 3);
  return picture;
}

FloatLattice& Volume() {
  static FloatLattice volume(256, 256, 256, 1);
  return volume;
}

// Per-layer float arrays and their pointers.
struct Arrays {
  std::vector<std::vector<float>> data;
  float* pointers[kMaxLayers] = {};
  // The vectors are zero-filled here, so their memory has been written before a timed call uses
  // it. The pointers would not follow a copy of the object, so Ours shares it through shared_ptr.
  Arrays(int count, size_t floats) : data(static_cast<size_t>(count), std::vector<float>(floats)) {
    for (int k = 0; k < count; ++k) pointers[k] = data[static_cast<size_t>(k)].data();
  }
  operator LayerArrays() const { return pointers; }
  LayerPointers<const void> AsSources() const { return LayerPointers<const void>(pointers, kMaxLayers); }
};

// Our procedure on one lattice; the returned call owns its arrays. The inverse jobs
// start from the stored result of the forward procedure.
std::function<void()> Ours(int32_t kind, bool forward, FloatLattice& l) {
  const TransformGeometry& g = l.geometry;
  const int n = l.count;
  const size_t elements = l.Elements(), plane = 2 * size_t(g.planeCount);
  switch (kind) {
    case TRANSFORM_FFT: {
      auto stored = std::make_shared<Arrays>(n, elements);
      auto storedPlane = std::make_shared<Arrays>(n, plane);
      // Capturing the shared pointers by value keeps the arrays alive as long as the call;
      // std::function needs a copyable target, which rules out unique_ptr. The lattice is held by
      // reference and must outlive the call.
      if (forward) return [&l, stored, storedPlane] {
        ForwardRealFft(l.sources, l.types, *stored, *storedPlane, l.geometry, l.count);
      };
      // Runs once during preparation, outside the timing. The inverse reads the stored arrays as
      // const sources and writes to others, so each repeat starts from the same data.
      ForwardRealFft(l.sources, l.types, *stored, *storedPlane, g, n);
      auto main = std::make_shared<Arrays>(n, elements);
      auto work = std::make_shared<Arrays>(n, plane);
      return [&l, stored, storedPlane, main, work] {
        InverseRealFft(stored->AsSources(), storedPlane->AsSources(), *main, *work, l.geometry, l.count);
      };
    }
    case TRANSFORM_FFT_COMPLEX: {
      // A complex result takes two floats per element, so the stored array and the inverse's work
      // array are both doubled.
      auto stored = std::make_shared<Arrays>(n, 2 * elements);
      if (forward) return [&l, stored] { ForwardComplexFft(l.sources, l.types, *stored, l.geometry, l.count); };
      ForwardComplexFft(l.sources, l.types, *stored, g, n);
      auto work = std::make_shared<Arrays>(n, 2 * elements);
      return [&l, stored, work] { InverseComplexFft(stored->AsSources(), *work, l.geometry, l.count); };
    }
    case TRANSFORM_DCT: {
      auto stored = std::make_shared<Arrays>(n, elements);
      if (forward) return [&l, stored] { ForwardDct(l.sources, l.types, *stored, l.geometry, l.count); };
      ForwardDct(l.sources, l.types, *stored, g, n);
      auto work = std::make_shared<Arrays>(n, elements);
      return [&l, stored, work] { InverseDct(stored->AsSources(), *work, l.geometry, l.count); };
    }
    case TRANSFORM_DCT8: {
      auto stored = std::make_shared<Arrays>(n, elements);
      if (forward) return [&l, stored] { ForwardBlockDct(l.sources, l.types, *stored, l.blockGeometry, l.count); };
      ForwardBlockDct(l.sources, l.types, *stored, l.blockGeometry, n);
      auto work = std::make_shared<Arrays>(n, elements);
      return [&l, stored, work] {
        // This inverse is told the type of each output layer; float matches the arrays in `work`,
        // which hold one float per element.
        const int16_t floatTypes[kMaxLayers] = {ELEM_F32, ELEM_F32, ELEM_F32, ELEM_F32};
        InverseBlockDct(stored->AsSources(), LayerPointers<void>(work->pointers, kMaxLayers), floatTypes,
                        l.blockGeometry, l.count);
      };
    }
    // Takes the Hartley kind, the one left in the registered range. One procedure serves both
    // directions, as the Hartley transform is its own inverse up to scale.
    default: {
      auto stored = std::make_shared<Arrays>(n, elements);
      if (forward) return [&l, stored] { HartleyTransform(l.sources, l.types, *stored, l.geometry, l.count); };
      HartleyTransform(l.sources, l.types, *stored, g, n);
      auto work = std::make_shared<Arrays>(n, elements);
      return [&l, stored, work] {
        const int16_t floatTypes[kMaxLayers] = {ELEM_F32, ELEM_F32, ELEM_F32, ELEM_F32};
        HartleyTransform(stored->AsSources(), floatTypes, *work, l.geometry, l.count);
      };
    }
  }
}

void Compare(benchmark::State& state, int32_t kind, bool forward, FloatLattice& lattice) {
  const std::function<void()> ours = Ours(kind, forward, lattice);
  const PeerConfig config{kind, forward, {lattice.sizes[0], lattice.sizes[1], lattice.sizes[2]}, ELEM_F32, false};
  FftwPeer peer(config, lattice.Samples());
  SideBySide(state, Side{ours}, Side{[&peer] { peer.Run(); }});
}

// Indexed by the kind's own value, so the order must follow the constants from TRANSFORM_FFT to
// TRANSFORM_FHT.
const char* const kKinds[] = {"fft", "fft_complex", "dct", "dct8", "fht"};

const bool registered = [] {
  for (bool volume : {false, true})
    for (int32_t kind = TRANSFORM_FFT; kind <= TRANSFORM_FHT; ++kind)
      for (bool forward : {true, false}) {
        const std::string name = std::string("Kernels/") + (volume ? "volume/" : "picture/") + kKinds[kind] +
                                 (forward ? "/forward" : "/inverse");
        // The lattice is picked inside the callback, so registering a row does not build one. The
        // loop variables are captured by copy because the callback runs after the loops have
        // ended.
        RegisterSideBySide(name, [=](benchmark::State& s) { Compare(s, kind, forward, volume ? Volume() : Picture()); });
      }
  return true;
}();

}  // namespace
