#include "filtering/padding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "filtering/parallel_ranges.h"
#include "library/host_sets.h"
#include "library/transform_sizes.h"

namespace cli {
namespace {

// Rough cost of the chain (measured on one core of a 2017 x86 machine: 3.1 s and 1.78 GB
// for three layers of 4100 x 4100 padded to 8192 x 8192, from the padding to the crop):
// per element and layer and per doubling of the grid (an FFT's log2 N passes); and its
// memory, per element and layer of the padded grid (the forward transform's output, which
// a gain weighs in place, and the inverse's result) and per sample of the picture (the
// host's float planes).
constexpr double kSecondsPerElementPass = 0.6e-9;
constexpr double kBytesPerGridElement = 8.0;
constexpr double kBytesPerPictureSample = 4.5;
// What padding must add to the chain before a user would notice it.
constexpr double kNoticedSeconds = 1.0;
constexpr double kNoticedBytes = 200e6;
// The least margin of mirror and edge padding, as a share of the side: 1/32.
constexpr double kMarginShare = 32.0;

// The mirror image of index j in an axis of `size` samples repeated with period 2 size.
int64_t Reflected(int64_t j, int64_t size) {
  const int64_t period = 2 * size;
  const int64_t k = ((j % period) + period) % period;
  return k < size ? k : period - 1 - k;
}

// The sample of an axis of `size` that fills position `i` of a grid of `grid`. The
// first half of the padding continues the far edge, the second half leads into the near
// edge, so that the grid's wrap-around (which the FFT sees) joins each edge to its own
// image and not to the opposite one.
int64_t SourceIndex(PadMode mode, int64_t i, int64_t size, int64_t grid) {
  if (i < size) return i;
  const bool farSide = i - size < (grid - size + 1) / 2;
  if (mode == PadMode::Edge) return farSide ? size - 1 : 0;
  return Reflected(farSide ? i : i - grid, size);
}

// One sample of `Bytes` bytes, copied by value.
template <size_t Bytes>
struct Sample {
  unsigned char bytes[Bytes];
};

template <size_t Bytes>
void PadSamples(const unsigned char* source, unsigned char* target, const int64_t from[3], const int64_t to[3],
                PadMode mode) {
  using Value = Sample<Bytes>;
  std::vector<int64_t> columns(static_cast<size_t>(to[0]));
  for (int64_t x = 0; x < to[0]; ++x) columns[static_cast<size_t>(x)] = SourceIndex(mode, x, from[0], to[0]);
  ForEachRange(to[1] * to[2], to[0] * to[1] * to[2], [&](int64_t first, int64_t end) {
    for (int64_t row = first; row < end; ++row) {
      const int64_t y = row % to[1];
      const int64_t z = row / to[1];
      const int64_t sourceRowIndex = SourceIndex(mode, y, from[1], to[1]) + from[1] * SourceIndex(mode, z, from[2], to[2]);
      Value sample[1];
      const unsigned char* sourceRow = source + static_cast<size_t>(sourceRowIndex * from[0]) * sizeof sample;
      unsigned char* targetRow = target + static_cast<size_t>(row * to[0]) * sizeof sample;
      std::memcpy(targetRow, sourceRow, static_cast<size_t>(from[0]) * sizeof sample);
      for (int64_t x = from[0]; x < to[0]; ++x) {
        std::memcpy(sample, sourceRow + static_cast<size_t>(columns[static_cast<size_t>(x)]) * sizeof sample,
                    sizeof sample);
        std::memcpy(targetRow + static_cast<size_t>(x) * sizeof sample, sample, sizeof sample);
      }
    }
  });
}

void PadLayer(const unsigned char* source, unsigned char* target, size_t bytes, const int64_t from[3],
              const int64_t to[3], PadMode mode) {
  switch (bytes) {
    case 1: PadSamples<1>(source, target, from, to, mode); break;
    case 2: PadSamples<2>(source, target, from, to, mode); break;
    case 4: PadSamples<4>(source, target, from, to, mode); break;
    default: PadSamples<8>(source, target, from, to, mode); break;
  }
}

// Copies the first to[0] x to[1] x to[2] samples out of a grid of from[] samples.
void CropLayer(const unsigned char* source, unsigned char* target, size_t bytes, const int64_t from[3],
               const int64_t to[3]) {
  for (int64_t z = 0; z < to[2]; ++z)
    for (int64_t y = 0; y < to[1]; ++y)
      std::memcpy(target + static_cast<size_t>((y + to[1] * z) * to[0]) * bytes,
                  source + static_cast<size_t>((y + from[1] * z) * from[0]) * bytes,
                  static_cast<size_t>(to[0]) * bytes);
}

// A lattice like `lattice` on a grid of `to` samples, each layer made by `fill`.
template <typename Fill>
OwnedSet Resized(const LatticeRecord& lattice, const int64_t to[3], Fill fill) {
  auto set = std::make_unique<HostSet>(DATA_LATTICE, &lattice, sizeof lattice);
  LatticeRecord result;
  std::memcpy(&result, &lattice, sizeof result);
  int16_t sizes[3];
  std::memcpy(sizes, lattice.sizes, sizeof sizes);
  const int64_t from[3] = {sizes[0], sizes[1], sizes[2]};
  void* layers[VX_LAYER_SLOTS];
  int16_t types[VX_LAYER_SLOTS];
  std::memcpy(layers, lattice.layers, sizeof layers);
  std::memcpy(types, lattice.layerTypes, sizeof types);
  for (int layer = 0; layer < VX_LAYER_SLOTS; ++layer) {
    if (layers[layer] == nullptr) continue;
    const size_t bytes = ElementBytes(types[layer]);
    if (bytes == 0) return OwnedSet();
    auto* target = static_cast<unsigned char*>(set->AddBuffer(static_cast<size_t>(to[0] * to[1] * to[2]) * bytes));
    fill(static_cast<const unsigned char*>(layers[layer]), target, bytes, from, to);
    layers[layer] = target;
  }
  const int16_t newSizes[3] = {static_cast<int16_t>(to[0]), static_cast<int16_t>(to[1]), static_cast<int16_t>(to[2])};
  std::memcpy(result.sizes, newSizes, sizeof newSizes);
  std::memcpy(result.layers, layers, sizeof layers);
  std::memcpy(set->record(), &result, sizeof result);
  return HostSet::Own(std::move(set));
}

}  // namespace

bool ParsePadMode(const std::string& text, PadMode* mode) {
  if (text == "zero") *mode = PadMode::Zero;
  else if (text == "mirror") *mode = PadMode::Mirror;
  else if (text == "edge") *mode = PadMode::Edge;
  else return false;
  return true;
}

const char* PadModeName(PadMode mode) {
  switch (mode) {
    case PadMode::Zero: return "zero";
    case PadMode::Mirror: return "mirror";
    case PadMode::Edge: return "edge";
  }
  return "zero";
}

OwnedSet PadLattice(const LatticeRecord& lattice, const int64_t sizes[3], PadMode mode) {
  return Resized(lattice, sizes,
                 [mode](const unsigned char* source, unsigned char* target, size_t bytes, const int64_t* from,
                        const int64_t* to) { PadLayer(source, target, bytes, from, to, mode); });
}

OwnedSet CropLattice(const LatticeRecord& lattice, const int16_t sizes[3]) {
  const int64_t to[3] = {sizes[0], sizes[1], sizes[2]};
  return Resized(lattice, to, CropLayer);
}

PaddingPlan PlanPadding(int32_t kind, const int64_t sizes[3], PadMode mode, const double reach[3]) {
  PaddingPlan plan;
  int64_t plain[3];
  for (int axis = 0; axis < 3; ++axis) {
    const int64_t size = sizes[axis];
    plain[axis] = PaddedSize(kind, size);
    plan.grid[axis] = plain[axis];
    const bool ownMirror = kind == TRANSFORM_DCT && mode == PadMode::Mirror && plain[axis] == size;
    if (mode == PadMode::Zero || kind == TRANSFORM_DCT8 || size <= 1 || ownMirror) continue;
    // A cut-off of 0 keeps the mean alone, which no margin makes the picture's own.
    const double least = std::ceil(static_cast<double>(size) / kMarginShare);
    const double fromReach = std::isfinite(reach[axis]) ? std::ceil(reach[axis]) : 0.0;
    const auto margin = static_cast<int64_t>(std::min(std::max(fromReach, least), static_cast<double>(LargestPaddedSize(kind))));
    plan.grid[axis] = PaddedSize(kind, size + 2 * margin);
    if (plan.grid[axis] > LargestPaddedSize(kind)) {
      plan.grid[axis] = std::max(LargestPaddedSize(kind), plain[axis]);
      plan.shortened = true;
    }
  }
  // A grid beyond the working arrays' limit gives up its largest margin first.
  for (;;) {
    const int64_t elements = plan.grid[0] * plan.grid[1] * plan.grid[2];
    if (PaddedElementsFit(elements)) break;
    int widest = -1;
    for (int axis = 0; axis < 3; ++axis)
      if (plan.grid[axis] > plain[axis] && (widest < 0 || plan.grid[axis] > plan.grid[widest])) widest = axis;
    if (widest < 0) break;
    plan.grid[widest] = std::max(plan.grid[widest] / 2, plain[widest]);
    plan.shortened = true;
  }
  for (int axis = 0; axis < 3; ++axis) plan.margin[axis] = (plan.grid[axis] - sizes[axis]) / 2;
  return plan;
}

std::string PaddingNote(int32_t kind, const int64_t sizes[3], const int64_t paddedSizes[3], int layers,
                        const JobSeconds& job) {
  double elements = 1.0;
  double padded = 1.0;
  for (int axis = 0; axis < 3; ++axis) {
    elements *= static_cast<double>(sizes[axis]);
    padded *= static_cast<double>(paddedSizes[axis]);
  }
  const auto chainSeconds = [layers](double n) {
    return n > 1.0 ? kSecondsPerElementPass * n * std::log2(n) * layers : 0.0;
  };
  const double addedSeconds = chainSeconds(padded) - chainSeconds(elements);
  const double addedBytes = kBytesPerGridElement * (padded - elements) * layers;
  if (addedSeconds < kNoticedSeconds && addedBytes < kNoticedBytes) return "";
  const double seconds = job.before + chainSeconds(padded) + job.after;
  const double megabytes = (kBytesPerGridElement * padded + kBytesPerPictureSample * elements) * layers / 1e6;
  char text[256];
  std::snprintf(text, sizeof text,
                "note: %s pads %lld x %lld x %lld to %lld x %lld x %lld, %.1f times the elements; expect about "
                "%.1f s in all and %.0f MB",
                TransformName(kind), static_cast<long long>(sizes[0]), static_cast<long long>(sizes[1]),
                static_cast<long long>(sizes[2]), static_cast<long long>(paddedSizes[0]),
                static_cast<long long>(paddedSizes[1]), static_cast<long long>(paddedSizes[2]), padded / elements,
                seconds, megabytes);
  return text;
}

}  // namespace cli
