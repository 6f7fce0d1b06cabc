// The peers must do the module's job, or their ratios mean nothing: every kind, both
// directions, on a small picture and a small volume, the module's result against the
// peer's. The benchmark fails when one differs by more than the single-precision and
// block-constant error ("worst_rel" is the largest relative RMS difference found).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "fftw_peer.h"
#include "module_lattice.h"
#include "vexlar/entry_points.h"

namespace {

// Relative to the peer's values: an RMS difference of one percent of the peer's own RMS already
// fails.
constexpr double kTolerance = 1e-2;

// Ours sets the length, so peer must hold at least as many values. For ours {3, 4} and peer {3,
// 5}, the difference sums to 1 and the norm to 34, giving about 0.17. An all-zero peer has no
// scale to divide by, so the absolute root is returned instead.
double RelativeRms(const std::vector<double>& ours, const std::vector<double>& peer) {
  double difference = 0, norm = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    difference += (ours[i] - peer[i]) * (ours[i] - peer[i]);
    norm += peer[i] * peer[i];
  }
  return norm > 0 ? std::sqrt(difference / norm) : std::sqrt(difference);
}

// The braces select the vector's iterator-range constructor, which widens each float to double.
std::vector<double> FloatValues(const float* values, size_t count) { return {values, values + count}; }

// Any type other than ELEM_U8 is read as signed 16-bit.
std::vector<double> SampleValues(const void* samples, int16_t type, size_t count) {
  std::vector<double> values(count);
  for (size_t i = 0; i < count; ++i)
    values[i] = type == ELEM_U8 ? static_cast<const uint8_t*>(samples)[i] : static_cast<const int16_t*>(samples)[i];
  return values;
}

// The module's packed half spectrum and NyquistPlane in r2c's layout.
std::vector<double> AsHalfComplex(const float* main, const float* plane, const ModuleLattice& l) {
  // Counts complex values per row, and rows over both remaining axes. A 64 x 32 x 1 layer has half
  // = 32 and rows = 32.
  const size_t half = size_t(l.sizes[0]) / 2, rows = l.Elements() / size_t(l.sizes[0]);
  std::vector<double> values;
  for (size_t row = 0; row < rows; ++row) {
    // Each row takes its x/2 complex values from the main array and its last one from the plane.
    // For 64 x 32 that makes 66 floats a row and 2112 in all, the r2c size of 33 complex values by
    // 32 rows.
    values.insert(values.end(), main + 2 * half * row, main + 2 * half * (row + 1));
    values.insert(values.end(), plane + 2 * row, plane + 2 * row + 2);
  }
  return values;
}

// The worst layer's difference between the module's forward result and the peer's.
double ForwardDifference(ModuleLattice& l, int32_t kind) {
  ForwardSetup settings{0xF, kind};
  SetupBlock setup{&settings, sizeof settings};
  DataSet* out = ForwardTransform_MAIN_MODULE_FUNC(&setup, &l.set, nullptr);
  // Infinity is never below the tolerance, so a call that returns nothing counts as a
  // disagreement.
  if (out == nullptr) return INFINITY;
  const auto& record = *static_cast<const FrequencyRecord*>(out->items[0].record);
  FftwPeer peer(PeerConfig{kind, true, {l.sizes[0], l.sizes[1], l.sizes[2]}, l.type, true}, l.Samples());
  peer.Run();
  const size_t elements = l.Elements();
  double worst = 0;
  for (size_t k = 0; k < l.layers.size(); ++k) {
    const auto* theirs = static_cast<const float*>(peer.Output(k));
    std::vector<double> ours;
    // How many floats to compare depends on the kind. For 64 x 32 it is 2112 for the real FFT
    // after repacking, 4096 for the complex one and 2048 for the rest.
    size_t floats = elements;
    if (kind == TRANSFORM_FFT) {
      ours = AsHalfComplex(record.coefs[k], record.coefs2[k], l);
      floats = ours.size();
    } else {
      if (kind == TRANSFORM_FFT_COMPLEX) floats = 2 * elements;
      ours = FloatValues(record.coefs[k], floats);
    }
    worst = std::fmax(worst, RelativeRms(ours, FloatValues(theirs, floats)));
  }
  // Released only after the last layer, since theirs points into the peer's outputs.
  peer.ReleaseOutputs();
  ForwardTransform_FREE_DATA(out);
  return worst;
}

// Sends the samples forward and back through the module, then compares the restored samples with
// those the peer's inverse restores. Neither is compared with the original lattice.
double InverseDifference(ModuleLattice& l, int32_t kind) {
  ForwardSetup settings{0xF, kind};
  SetupBlock setup{&settings, sizeof settings};
  DataSet* frequency = ForwardTransform_MAIN_MODULE_FUNC(&setup, &l.set, nullptr);
  DataSet* out = frequency ? InverseTransform_MAIN_MODULE_FUNC(nullptr, frequency, nullptr) : nullptr;
  // The frequency set is no longer needed once the inverse has returned; the comparison reads only
  // out.
  ForwardTransform_FREE_DATA(frequency);
  if (out == nullptr) return INFINITY;
  const auto& lattice = *static_cast<const LatticeRecord*>(out->items[0].record);
  FftwPeer peer(PeerConfig{kind, false, {l.sizes[0], l.sizes[1], l.sizes[2]}, l.type, true}, l.Samples());
  peer.Run();
  double worst = 0;
  // Both sides are read in the lattice's own element type, so the comparison includes each side's
  // conversion back to integers.
  for (size_t k = 0; k < l.layers.size(); ++k)
    worst = std::fmax(worst, RelativeRms(SampleValues(lattice.layers[k], l.type, l.Elements()),
                                         SampleValues(peer.Output(k), l.type, l.Elements())));
  peer.ReleaseOutputs();
  InverseTransform_FREE_DATA(out);
  return worst;
}

// Goes on after a mismatch and collects the name of every failing kind and direction, so one run
// reports them all.
void PeersAgree(benchmark::State& state, ModuleLattice& lattice) {
  const char* const kinds[] = {"fft", "fft_complex", "dct", "dct8", "fht"};
  double worst = 0;
  std::string failed;
  for (auto _ : state)
    for (int32_t kind = TRANSFORM_FFT; kind <= TRANSFORM_FHT; ++kind)
      for (bool forward : {true, false}) {
        const double difference = forward ? ForwardDifference(lattice, kind) : InverseDifference(lattice, kind);
        worst = std::fmax(worst, difference);
        // Written as a negated comparison, so a difference equal to the tolerance fails too.
        if (!(difference < kTolerance)) failed += std::string(" ") + kinds[kind] + (forward ? "/forward" : "/inverse");
      }
  state.counters["worst_rel"] = worst;
  if (!failed.empty()) state.SkipWithError(("the peer differs from the module:" + failed).c_str());
}

const bool registered = [] {
  benchmark::RegisterBenchmark("Peers/agree/picture", [](benchmark::State& s) {
    // The sides differ in length, so swapped axes would show up as a difference.
    static ModuleLattice picture(64, 32, 1, ELEM_U8, 3);
    PeersAgree(s, picture);
  })->Iterations(1);
  benchmark::RegisterBenchmark("Peers/agree/volume", [](benchmark::State& s) {
    static ModuleLattice volume(16, 32, 8, ELEM_S16, 1);
    // With 16 x 32 x 8, the half spectrum has 32 x 8 = 256 rows, which tests the repacking across
    // the third axis as well.
    PeersAgree(s, volume);
  })->Iterations(1);
  return true;
}();

}  // namespace
