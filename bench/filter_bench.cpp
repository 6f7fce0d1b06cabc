// The radius filter against a plain copy of the same coefficient bytes: the filter
// reads and writes every value once, so a memcpy into equally fresh buffers is its
// floor. Two records: a 2048 x 2048 picture of three packed FFT layers and one
// 256^3 packed FFT volume; each runs as the whole module (output allocated per run)
// and as the band walk alone into buffers that stay allocated.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "filter/radius_band.h"
#include "filter/radius_bounds.h"
#include "vexlar/entry_points.h"

namespace {

// A record ready to pass to the filter module, with the vectors that own its coefficients. `set`
// points to `item`, `item` to `record`, and `record` to the vectors' data, so a copy would still
// point into the original; the benchmarks therefore take it by reference.
struct PackedRecord {
  int16_t sizes[3];
  int16_t logSizes[3];
  int layers;
  size_t elements, planes;
  std::vector<float> main[VX_LAYER_SLOTS], second[VX_LAYER_SLOTS];
  FrequencyRecord record{};
  DataItem item{};
  DataSet set{};

  PackedRecord(int16_t log0, int16_t log1, int16_t log2, int layerCount)
      : sizes{int16_t(1 << log0), int16_t(1 << log1), int16_t(1 << log2)}, logSizes{log0, log1, log2},
        layers(layerCount) {
    // The sizes are powers of two, so their product is one shift by the summed logs: 11 + 11 + 0
    // gives 4194304 elements. Shifting out axis 0 leaves the number of lines along it, 2048 here.
    elements = size_t{1} << (log0 + log1 + log2);
    planes = elements >> log0;
    record.transformKind = 1;
    std::memcpy(record.sizes, sizes, sizeof sizes);
    std::memcpy(record.origSizes, sizes, sizeof sizes);
    for (int k = 0; k < layers; ++k) {
      main[k].assign(elements, 1.0f + k);
      // Two floats per line along axis 0, so 4096 for a picture layer against 4194304 in `main`.
      second[k].assign(2 * planes, 2.0f + k);
      record.coefs[k] = main[k].data();
      record.coefs2[k] = second[k].data();
    }
    item.typeId = DATA_FREQUENCY;
    item.record = &record;
    item.recordSize = sizeof record;
    set.itemCount = 1;
    set.items = &item;
  }
  // Coefficient bytes of one side only, input or output: 3 * (4194304 + 4096) * 4 = 50380800 for
  // the picture.
  size_t Bytes() const { return layers * (elements + 2 * planes) * sizeof(float); }
};

// Built on first use and kept for the whole run, so filling the vectors happens before a
// benchmark's loop and is not repeated when the function is called again.
PackedRecord& Picture() {
  static PackedRecord record(11, 11, 0, 3);
  return record;
}

PackedRecord& Volume() {
  static PackedRecord record(8, 8, 8, 1);
  return record;
}

PackedRecord& Of(const benchmark::State& state) { return state.range(0) == 0 ? Picture() : Volume(); }

// Called after the loop, when the iteration count is final. Filter and copy both report through
// here with the same byte count, so their rates compare directly.
void SetLabel(benchmark::State& state, const PackedRecord& r) {
  state.SetLabel(state.range(0) == 0 ? "2048x2048x3 layers" : "256^3");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(r.Bytes()));
}

void BM_FilterModule(benchmark::State& state) {
  PackedRecord& r = Of(state);
  FilterSetup settings{};
  settings.low = static_cast<int32_t>(state.range(1));
  settings.high = static_cast<int32_t>(state.range(2));
  SetupBlock setup{&settings, sizeof settings};
  for (auto _ : state) {
    DataSet* out = Filter_MAIN_MODULE_FUNC(&setup, &r.set, nullptr);
    if (out == nullptr) {
      state.SkipWithError("filter refused the record");
      // Leaves before the release below, as there is no output to free.
      break;
    }
    benchmark::DoNotOptimize(out);
    // Released inside the timed loop, as the copy peer also frees its buffers there.
    Filter_FREE_DATA(out);
  }
  SetLabel(state, r);
}

// The same buffers the module hands out, all held at once as in its output, filled by
// memcpy and released.
void BM_CopyIntoFreshBuffers(benchmark::State& state) {
  PackedRecord& r = Of(state);
  for (auto _ : state) {
    void* main[VX_LAYER_SLOTS] = {};
    void* second[VX_LAYER_SLOTS] = {};
    for (int k = 0; k < r.layers; ++k) {
      main[k] = std::malloc(r.elements * sizeof(float));
      second[k] = std::malloc(r.planes * 2 * sizeof(float));
      std::memcpy(main[k], r.main[k].data(), r.elements * sizeof(float));
      std::memcpy(second[k], r.second[k].data(), r.planes * 2 * sizeof(float));
    }
    benchmark::DoNotOptimize(main);
    benchmark::DoNotOptimize(second);
    // Makes the copied bytes count as read; otherwise the compiler could drop copies into buffers
    // that are freed right after.
    benchmark::ClobberMemory();
    for (int k = 0; k < r.layers; ++k) {
      std::free(main[k]);
      std::free(second[k]);
    }
  }
  SetLabel(state, r);
}

// Output buffers for the warm benchmarks. Assigning zeros writes every page once, so the
// first-touch cost falls before the timing starts.
struct Outputs {
  std::vector<float> main[VX_LAYER_SLOTS], second[VX_LAYER_SLOTS];
  explicit Outputs(const PackedRecord& r) {
    for (int k = 0; k < r.layers; ++k) {
      main[k].assign(r.elements, 0.0f);
      second[k].assign(2 * r.planes, 0.0f);
    }
  }
};

void BM_FilterBandWarm(benchmark::State& state) {
  PackedRecord& r = Of(state);
  Outputs out(r);
  // Slots from `r.layers` upward stay null; the call below is given the layer count.
  float* inMain[VX_LAYER_SLOTS] = {}, *inSecond[VX_LAYER_SLOTS] = {}, *outMain[VX_LAYER_SLOTS] = {},
        *outSecond[VX_LAYER_SLOTS] = {};
  for (int k = 0; k < r.layers; ++k) {
    inMain[k] = r.main[k].data();
    inSecond[k] = r.second[k].data();
    outMain[k] = out.main[k].data();
    outSecond[k] = out.second[k].data();
  }
  // Depends only on the record and the arguments, so it is computed once and the loop times the
  // band walk alone.
  const RadiusBounds b = PrepareRadiusBounds(r.logSizes, static_cast<int32_t>(state.range(1)),
                                             static_cast<int32_t>(state.range(2)), 1);
  // The picture's third size is 1, giving 2 and passing 1 below; the volume gives 3 and passes 2.
  const int dims = r.sizes[2] > 1 ? 3 : 2;
  for (auto _ : state) {
    FilterBand(inMain, inSecond, outMain, outSecond, r.logSizes, ELEM_C64, b.lower, b.upper, b.outside, b.stride,
               b.shrink, b.gridLog, dims - 1, r.layers, 1);
    benchmark::ClobberMemory();
  }
  SetLabel(state, r);
}

// The floor for BM_FilterBandWarm: the same bytes into buffers that are already allocated and
// touched.
void BM_CopyWarm(benchmark::State& state) {
  PackedRecord& r = Of(state);
  Outputs out(r);
  for (auto _ : state) {
    for (int k = 0; k < r.layers; ++k) {
      std::memcpy(out.main[k].data(), r.main[k].data(), r.elements * sizeof(float));
      std::memcpy(out.second[k].data(), r.second[k].data(), r.planes * 2 * sizeof(float));
    }
    benchmark::ClobberMemory();
  }
  SetLabel(state, r);
}

// Arguments: record (0 picture, 1 volume), low, high.
void FilterArguments(benchmark::internal::Benchmark* b) {
  for (int64_t record : {0, 1}) {
    b->Args({record, 0, 444});   // band-pass, the dialog's default
    b->Args({record, 700, 200});  // band-stop
  }
  b->Unit(benchmark::kMillisecond);
}

// Only the record index: the copies have no band, so they never read a second or third argument.
void CopyArguments(benchmark::internal::Benchmark* b) {
  b->Args({0})->Args({1})->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_FilterModule)->Apply(FilterArguments);
BENCHMARK(BM_CopyIntoFreshBuffers)->Apply(CopyArguments);
BENCHMARK(BM_FilterBandWarm)->Apply(FilterArguments);
BENCHMARK(BM_CopyWarm)->Apply(CopyArguments);
