// The kernel sequences of every transform, run directly on float lattices (a 2048 x 2048
// picture of three layers and a 256^3 volume of one), each beside FFTW doing the same
// job with FFTW_ESTIMATE plans: r2c / c2r for the real FFT, the complex DFT, REDFT10 /
// REDFT01 for the DCT, 8-point REDFT10 along every axis for the block DCT and the
// separable DHT for the Hartley transform. Every iteration times both sides in turn,
// so the counter "ratio" (our time over FFTW's) compares them under the same load; the
// reported time is ours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexlar/records.h"
#include "kernels/fft.h"
#include "transform/geometry.h"
#include "transform/kernel_procedures.h"

#if VEXLAR_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

// Float layers of one lattice and the geometry every procedure runs on.
struct FloatLattice {
  TransformGeometry geometry{};
  TransformGeometry blockGeometry{};
  int count;
  std::vector<std::vector<float>> layers;
  const void* sources[kMaxLayers] = {};
  int16_t types[kMaxLayers] = {};

  FloatLattice(int16_t n0, int16_t n1, int16_t n2, int layerCount) : count(layerCount), layers(layerCount) {
    const int16_t sizes[3] = {n0, n1, n2};
    BuildTransformGeometry(sizes, sizes, false, true, &geometry, nullptr);
    BuildTransformGeometry(sizes, sizes, true, true, &blockGeometry, nullptr);
    for (int k = 0; k < count; ++k) {
      layers[k].resize(geometry.elementCount);
      for (size_t i = 0; i < layers[k].size(); ++i) layers[k][i] = float((i * 131 + k * 7) % 251) - 125.0f;
      sources[k] = layers[k].data();
      types[k] = ELEM_F32;
    }
  }
  size_t Elements() const { return static_cast<size_t>(geometry.elementCount); }
};

FloatLattice& Picture() {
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
  Arrays(int count, size_t floats) : data(count, std::vector<float>(floats)) {
    for (int k = 0; k < count; ++k) pointers[k] = data[k].data();
  }
  operator LayerArrays() const { return pointers; }
};

// The stored result of a forward run, copied into working arrays by each inverse run.
void CopyLayers(const Arrays& from, Arrays& to) {
  for (size_t k = 0; k < from.data.size(); ++k)
    std::memcpy(to.data[k].data(), from.data[k].data(), from.data[k].size() * sizeof(float));
}

// One side of a comparison: set up once, then `run` once per iteration.
using Run = std::function<void()>;

// Our procedure on one lattice; the returned callable owns its arrays.
Run Ours(const std::string& job, FloatLattice& l) {
  const TransformGeometry& g = l.geometry;
  const int n = l.count;
  if (job == "real/forward") {
    auto main = std::make_shared<Arrays>(n, l.Elements());
    auto plane = std::make_shared<Arrays>(n, 2 * size_t(g.planeCount));
    return [&l, main, plane] { ForwardRealFft(l.sources, l.types, *main, *plane, l.geometry, l.count); };
  }
  if (job == "real/inverse") {
    auto stored = std::make_shared<Arrays>(n, l.Elements());
    auto storedPlane = std::make_shared<Arrays>(n, 2 * size_t(g.planeCount));
    ForwardRealFft(l.sources, l.types, *stored, *storedPlane, g, n);
    auto main = std::make_shared<Arrays>(n, l.Elements());
    auto plane = std::make_shared<Arrays>(n, 2 * size_t(g.planeCount));
    return [&l, stored, storedPlane, main, plane] {
      CopyLayers(*stored, *main);
      CopyLayers(*storedPlane, *plane);
      InverseRealFft(*main, *plane, l.geometry, l.count);
    };
  }
  if (job == "complex/forward") {
    auto spectrum = std::make_shared<Arrays>(n, 2 * l.Elements());
    return [&l, spectrum] { ForwardComplexFft(l.sources, l.types, *spectrum, l.geometry, l.count); };
  }
  if (job == "complex/inverse") {
    auto stored = std::make_shared<Arrays>(n, 2 * l.Elements());
    ForwardComplexFft(l.sources, l.types, *stored, g, n);
    auto work = std::make_shared<Arrays>(n, 2 * l.Elements());
    return [&l, stored, work] {
      InverseComplexFft(LayerPointers<const void>(stored->pointers, l.count), *work, l.geometry, l.count);
    };
  }
  if (job == "dct/forward") {
    auto coefficients = std::make_shared<Arrays>(n, l.Elements());
    return [&l, coefficients] {
      ForwardDct(l.sources, l.types, *coefficients, l.geometry, l.count);
    };
  }
  if (job == "dct/inverse") {
    auto stored = std::make_shared<Arrays>(n, l.Elements());
    ForwardDct(l.sources, l.types, *stored, g, n);
    auto work = std::make_shared<Arrays>(n, l.Elements());
    return [&l, stored, work] {
      InverseDct(LayerPointers<const void>(stored->pointers, l.count), *work, l.geometry, l.count);
    };
  }
  if (job == "dct8/forward") {
    auto work = std::make_shared<Arrays>(n, l.Elements());
    return [&l, work] {
      const TransformGeometry& b = l.blockGeometry;
      ForwardBlockDct(l.sources, l.types, *work, b, l.count);
    };
  }
  auto out = std::make_shared<Arrays>(n, l.Elements());  // hartley
  return [&l, out] { HartleyTransform(l.sources, l.types, *out, l.geometry, l.count); };
}

#if VEXLAR_HAVE_FFTW

// FFTW buffers of one layer and the plans that run on them.
struct FftwLayer {
  float* real = nullptr;
  fftwf_complex* spectrum = nullptr;
  fftwf_complex* complexInput = nullptr;  // complex jobs only
  std::vector<fftwf_plan> plans;
  FftwLayer() = default;
  FftwLayer(const FftwLayer&) = delete;
  FftwLayer& operator=(const FftwLayer&) = delete;
  ~FftwLayer() {
    for (fftwf_plan p : plans) fftwf_destroy_plan(p);
    fftwf_free(real);
    fftwf_free(spectrum);
    fftwf_free(complexInput);
  }
  void Execute() const {
    for (fftwf_plan p : plans) fftwf_execute(p);
  }
};

// FFTW's sizes are listed slowest axis first.
std::vector<int> FftwDims(const TransformGeometry& g) {
  std::vector<int> dims;
  for (int a = g.dims - 1; a >= 0; --a) dims.push_back(g.sizes[a]);
  return dims;
}

// In-place 8-point REDFT10 of every block of 8 along `axis`.
fftwf_plan BlockPlan(const TransformGeometry& g, int axis, float* data) {
  int stride = 1;
  for (int a = 0; a < axis; ++a) stride *= g.sizes[a];
  const fftwf_iodim block = {8, stride, stride};
  const fftwf_iodim loops[2] = {{stride, 1, 1}, {g.elementCount / (8 * stride), 8 * stride, 8 * stride}};
  const fftwf_r2r_kind kind = FFTW_REDFT10;
  return fftwf_plan_guru_r2r(1, &block, 2, loops, data, data, &kind, FFTW_ESTIMATE);
}

// FFTW doing the job of `job` on one layer: from the layer (or its stored transform) to a
// result array.
void PlanLayer(const std::string& job, const FloatLattice& l, const float* layer, FftwLayer& f) {
  const TransformGeometry& g = job == "dct8/forward" ? l.blockGeometry : l.geometry;
  const std::vector<int> dims = FftwDims(g);
  const int rank = static_cast<int>(dims.size());
  const size_t elements = l.Elements();
  f.real = fftwf_alloc_real(elements);
  f.spectrum = fftwf_alloc_complex(elements);
  std::memcpy(f.real, layer, elements * sizeof(float));
  std::memset(f.spectrum, 0, elements * sizeof(fftwf_complex));
  const std::vector<fftwf_r2r_kind> dct(rank, job == "dct/forward" ? FFTW_REDFT10 : FFTW_REDFT01);
  const std::vector<fftwf_r2r_kind> dht(rank, FFTW_DHT);
  float* out = reinterpret_cast<float*>(f.spectrum);
  if (job == "real/forward") f.plans = {fftwf_plan_dft_r2c(rank, dims.data(), f.real, f.spectrum, FFTW_ESTIMATE)};
  if (job == "real/inverse") f.plans = {fftwf_plan_dft_c2r(rank, dims.data(), f.spectrum, f.real, FFTW_ESTIMATE)};
  if (job == "complex/forward" || job == "complex/inverse") {
    f.complexInput = fftwf_alloc_complex(elements);
    std::memset(f.complexInput, 0, elements * sizeof(fftwf_complex));
    f.plans = {fftwf_plan_dft(rank, dims.data(), f.complexInput, f.spectrum,
                              job == "complex/forward" ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE)};
  }
  if (job == "dct/forward" || job == "dct/inverse")
    f.plans = {fftwf_plan_r2r(rank, dims.data(), f.real, out, dct.data(), FFTW_ESTIMATE)};
  if (job == "dct8/forward")
    for (int a = 0; a < g.dims; ++a) f.plans.push_back(BlockPlan(g, a, out));
  if (job == "hartley") f.plans = {fftwf_plan_r2r(rank, dims.data(), f.real, out, dht.data(), FFTW_ESTIMATE)};
}

// Floats of r2c's output: N0/2 + 1 complex values per row.
size_t HalfSpectrumFloats(const TransformGeometry& g) {
  return 2 * static_cast<size_t>(g.sizes[0] / 2 + 1) * (g.elementCount / g.sizes[0]);
}

// The FFTW side of a job. Copies that our side makes (the load into working arrays, the
// copy of a stored spectrum) are made here too.
Run Peer(const std::string& job, FloatLattice& l) {
  auto layers = std::make_shared<std::vector<FftwLayer>>(l.count);
  for (int k = 0; k < l.count; ++k) PlanLayer(job, l, l.layers[k].data(), (*layers)[k]);
  const size_t elements = l.Elements();
  if (job == "complex/forward")  // the real layer as complex values, then the DFT
    return [&l, layers, elements] {
      for (int k = 0; k < l.count; ++k) {
        const float* x = l.layers[k].data();
        fftwf_complex* c = (*layers)[k].complexInput;
        for (size_t i = 0; i < elements; ++i) c[i][0] = x[i], c[i][1] = 0.0f;
        (*layers)[k].Execute();
      }
    };
  if (job == "real/inverse" || job == "dct/inverse" || job == "dct8/forward") {
    // c2r destroys its input and the block DCT runs in place: each run starts from a copy.
    auto stored = std::make_shared<std::vector<float>>(2 * elements, 1.0f);
    return [&l, layers, stored, job] {
      for (int k = 0; k < l.count; ++k) {
        FftwLayer& f = (*layers)[k];
        float* target = job == "dct/inverse" ? f.real : reinterpret_cast<float*>(f.spectrum);
        const size_t floats = job == "real/inverse" ? HalfSpectrumFloats(l.geometry) : stored->size() / 2;
        std::memcpy(target, job == "dct8/forward" ? l.layers[k].data() : stored->data(), floats * sizeof(float));
        f.Execute();
      }
    };
  }
  return [&l, layers] {  // out of place from the layer, or from the stored spectrum
    for (int k = 0; k < l.count; ++k) (*layers)[k].Execute();
  };
}

#endif

double Seconds(const Run& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Compare(benchmark::State& state, const std::string& job, FloatLattice& lattice) {
  const Run ours = Ours(job, lattice);
#if VEXLAR_HAVE_FFTW
  const Run peer = Peer(job, lattice);
#endif
  double ourTotal = 0, peerTotal = 0;
  for (auto _ : state) {
    const double seconds = Seconds(ours);
    ourTotal += seconds;
    state.SetIterationTime(seconds);
#if VEXLAR_HAVE_FFTW
    peerTotal += Seconds(peer);
#endif
  }
  if (peerTotal > 0) {
    state.counters["fftw_ms"] = 1e3 * peerTotal / state.iterations();
    state.counters["ratio"] = ourTotal / peerTotal;
  }
}

const bool registered = [] {
  const char* const jobs[] = {"real/forward", "real/inverse", "complex/forward", "complex/inverse",
                              "dct/forward",  "dct/inverse",  "dct8/forward",    "hartley"};
  for (const char* job : jobs)
    for (bool volume : {false, true}) {
      const std::string name = std::string("Kernels/") + (volume ? "volume/" : "picture/") + job;
      benchmark::RegisterBenchmark(name.c_str(),
                                   [job, volume](benchmark::State& s) { Compare(s, job, volume ? Volume() : Picture()); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  return true;
}();

}  // namespace
