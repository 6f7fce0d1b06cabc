// Module-level figures: ForwardTransform and InverseTransform on a 2048 x 2048 picture
// with three unsigned-byte layers and on a 256^3 signed 16-bit volume, beside FFTW doing
// the same job (element conversion, transform, and back to the element type). The
// counter "peakMB" is the most the library held during one call.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "counting_heap.h"
#include "frame/entry_points.h"

#if VEXLAR_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

struct Lattice {
  std::vector<std::vector<unsigned char>> layers;
  LatticeRecord record{};
  DataItem item{};
  DataSet set{};
  Lattice(int16_t x, int16_t y, int16_t z, int16_t type, int width, int count) {
    const int16_t sizes[3] = {x, y, z};
    std::memcpy(record.sizes, sizes, sizeof sizes);
    const size_t elements = size_t(x) * y * z;
    layers.resize(count);
    for (int k = 0; k < count; ++k) {
      layers[k].resize(elements * width);
      for (size_t i = 0; i < layers[k].size(); ++i) layers[k][i] = static_cast<unsigned char>((i * 131 + k * 7) >> 3);
      record.layers[k] = layers[k].data();
      record.layerTypes[k] = type;
    }
    item = DataItem{DATA_LATTICE, &record, static_cast<int32_t>(sizeof record), 0, 0, 1};
    set = DataSet{1, &item, 0};
  }
};

Lattice& Picture() {
  static Lattice picture(2048, 2048, 1, ELEM_U8, 1, 3);
  return picture;
}
Lattice& Volume() {
  static Lattice volume(256, 256, 256, ELEM_S16, 2, 1);
  return volume;
}

void Forward(benchmark::State& state, Lattice& lattice, int32_t kind) {
  ForwardSetup settings{0xF, kind};
  SetupBlock setup{&settings, sizeof settings};
  size_t peak = 0;
  for (auto _ : state) {
    counting_heap::ResetPeak();
    DataSet* out = ForwardTransform_MAIN_MODULE_FUNC(&setup, &lattice.set, nullptr);
    peak = counting_heap::PeakBytes();
    benchmark::DoNotOptimize(out);
    ForwardTransform_FREE_DATA(out);
  }
  state.counters["peakMB"] = double(peak) / (1 << 20);
}

void Inverse(benchmark::State& state, Lattice& lattice, int32_t kind) {
  ForwardSetup settings{0xF, kind};
  SetupBlock setup{&settings, sizeof settings};
  DataSet* frequency = ForwardTransform_MAIN_MODULE_FUNC(&setup, &lattice.set, nullptr);
  size_t peak = 0;
  for (auto _ : state) {
    counting_heap::ResetPeak();
    DataSet* out = InverseTransform_MAIN_MODULE_FUNC(nullptr, frequency, nullptr);
    peak = counting_heap::PeakBytes() - counting_heap::LiveBytes();
    benchmark::DoNotOptimize(out);
    InverseTransform_FREE_DATA(out);
  }
  state.counters["peakMB"] = double(peak) / (1 << 20);
  ForwardTransform_FREE_DATA(frequency);
}

const char* const kKinds[] = {"fft", "fft_complex", "dct", "dct8", "fht"};

void RegisterModules() {
  for (int32_t kind = 0; kind <= 4; ++kind) {
    benchmark::RegisterBenchmark((std::string("Forward/picture/") + kKinds[kind]).c_str(),
                                 [kind](benchmark::State& s) { Forward(s, Picture(), kind); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Inverse/picture/") + kKinds[kind]).c_str(),
                                 [kind](benchmark::State& s) { Inverse(s, Picture(), kind); })
        ->Unit(benchmark::kMillisecond);
  }
  for (int32_t kind : {0, 2}) {
    benchmark::RegisterBenchmark((std::string("Forward/volume/") + kKinds[kind]).c_str(),
                                 [kind](benchmark::State& s) { Forward(s, Volume(), kind); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Inverse/volume/") + kKinds[kind]).c_str(),
                                 [kind](benchmark::State& s) { Inverse(s, Volume(), kind); })
        ->Unit(benchmark::kMillisecond);
  }
}

#if VEXLAR_HAVE_FFTW

// The same jobs written directly against FFTW (FFTW_ESTIMATE plans, made once).
void LoadFloat(const Lattice& lattice, int layer, float* out, size_t count, bool bytes) {
  const unsigned char* in = lattice.layers[layer].data();
  if (bytes) {
    for (size_t i = 0; i < count; ++i) out[i] = in[i];
  } else {
    const int16_t* s = reinterpret_cast<const int16_t*>(in);
    for (size_t i = 0; i < count; ++i) out[i] = s[i];
  }
}

template <typename T>
void StoreBack(const float* in, size_t count, float scale, std::vector<unsigned char>& out, T low, T high) {
  T* o = reinterpret_cast<T*>(out.data());
  for (size_t i = 0; i < count; ++i) {
    const float q = in[i] / scale;
    o[i] = q > high ? high : (q < low ? low : static_cast<T>(q));
  }
}

// Forward and inverse of one kind for all layers, as FFTW does it.
void FftwForward(benchmark::State& state, Lattice& lattice, int32_t kind, bool volume) {
  const int layers = static_cast<int>(lattice.layers.size());
  const int rank = volume ? 3 : 2;
  const int n0 = volume ? 256 : 2048;
  const int dims[3] = {n0, n0, n0};
  const size_t count = volume ? size_t(n0) * n0 * n0 : size_t(n0) * n0;
  float* real = fftwf_alloc_real(count);
  fftwf_complex* spectrum = fftwf_alloc_complex(count);
  fftwf_plan plan;
  const fftwf_r2r_kind dct[3] = {FFTW_REDFT10, FFTW_REDFT10, FFTW_REDFT10};
  const fftwf_r2r_kind dht[3] = {FFTW_DHT, FFTW_DHT, FFTW_DHT};
  if (kind == 0) plan = fftwf_plan_dft_r2c(rank, dims, real, spectrum, FFTW_ESTIMATE);
  else if (kind == 1) plan = fftwf_plan_dft(rank, dims, spectrum, spectrum, FFTW_FORWARD, FFTW_ESTIMATE);
  else if (kind == 2) plan = fftwf_plan_r2r(rank, dims, real, real, dct, FFTW_ESTIMATE);
  else if (kind == 3) {
    const int eight = 8;
    plan = fftwf_plan_many_r2r(1, &eight, int(count / 8), real, nullptr, 1, 8, real, nullptr, 1, 8, dct, FFTW_ESTIMATE);
  } else plan = fftwf_plan_r2r(rank, dims, real, real, dht, FFTW_ESTIMATE);
  for (auto _ : state) {
    for (int k = 0; k < layers; ++k) {
      LoadFloat(lattice, k, real, count, !volume);
      if (kind == 1)
        for (size_t i = 0; i < count; ++i) spectrum[i][0] = real[i], spectrum[i][1] = 0;
      fftwf_execute(plan);
      benchmark::DoNotOptimize(spectrum);
    }
  }
  fftwf_destroy_plan(plan);
  fftwf_free(real);
  fftwf_free(spectrum);
}

void FftwInverse(benchmark::State& state, Lattice& lattice, int32_t kind, bool volume) {
  const int layers = static_cast<int>(lattice.layers.size());
  const int rank = volume ? 3 : 2;
  const int n0 = volume ? 256 : 2048;
  const int dims[3] = {n0, n0, n0};
  const size_t count = volume ? size_t(n0) * n0 * n0 : size_t(n0) * n0;
  float* real = fftwf_alloc_real(count);
  fftwf_complex* spectrum = fftwf_alloc_complex(count);
  std::vector<unsigned char> out(count * (volume ? 2 : 1));
  const fftwf_r2r_kind dct[3] = {FFTW_REDFT01, FFTW_REDFT01, FFTW_REDFT01};
  const fftwf_r2r_kind dht[3] = {FFTW_DHT, FFTW_DHT, FFTW_DHT};
  fftwf_plan plan;
  if (kind == 0) plan = fftwf_plan_dft_c2r(rank, dims, spectrum, real, FFTW_ESTIMATE);
  else if (kind == 1) plan = fftwf_plan_dft(rank, dims, spectrum, spectrum, FFTW_BACKWARD, FFTW_ESTIMATE);
  else if (kind == 2) plan = fftwf_plan_r2r(rank, dims, real, real, dct, FFTW_ESTIMATE);
  else if (kind == 3) {
    const int eight = 8;
    plan = fftwf_plan_many_r2r(1, &eight, int(count / 8), real, nullptr, 1, 8, real, nullptr, 1, 8, dct, FFTW_ESTIMATE);
  } else plan = fftwf_plan_r2r(rank, dims, real, real, dht, FFTW_ESTIMATE);
  std::memset(spectrum, 0, sizeof(fftwf_complex) * count);
  for (size_t i = 0; i < count; ++i) real[i] = float(i & 255);
  for (auto _ : state) {
    for (int k = 0; k < layers; ++k) {
      fftwf_execute(plan);  // c2r destroys its input: the figure is the transform's cost
      if (kind == 1)
        for (size_t i = 0; i < count; ++i) real[i] = spectrum[i][0];
      if (volume) StoreBack<int16_t>(real, count, float(count), out, -32768, 32767);
      else StoreBack<uint8_t>(real, count, float(count), out, 0, 255);
      benchmark::DoNotOptimize(out.data());
    }
  }
  fftwf_destroy_plan(plan);
  fftwf_free(real);
  fftwf_free(spectrum);
}

void RegisterFftw() {
  for (int32_t kind = 0; kind <= 4; ++kind) {
    benchmark::RegisterBenchmark((std::string("FFTW/Forward/picture/") + kKinds[kind]).c_str(),
                                 [kind](benchmark::State& s) { FftwForward(s, Picture(), kind, false); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("FFTW/Inverse/picture/") + kKinds[kind]).c_str(),
                                 [kind](benchmark::State& s) { FftwInverse(s, Picture(), kind, false); })
        ->Unit(benchmark::kMillisecond);
  }
  for (int32_t kind : {0, 2}) {
    benchmark::RegisterBenchmark((std::string("FFTW/Forward/volume/") + kKinds[kind]).c_str(),
                                 [kind](benchmark::State& s) { FftwForward(s, Volume(), kind, true); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("FFTW/Inverse/volume/") + kKinds[kind]).c_str(),
                                 [kind](benchmark::State& s) { FftwInverse(s, Volume(), kind, true); })
        ->Unit(benchmark::kMillisecond);
  }
}
#endif

const bool registered = [] {
  RegisterModules();
#if VEXLAR_HAVE_FFTW
  RegisterFftw();
#endif
  return true;
}();

}  // namespace
