// Module-level figures: ForwardTransform and InverseTransform on a 2048 x 2048 picture
// with three unsigned-byte layers and on a 256^3 signed 16-bit volume, beside FFTW doing
// the same job (element conversion, transform, and back to the element type). The
// counter "peakMB" is the most the library held during one call.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "counting_heap.h"
#include "vexlar/entry_points.h"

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

// Registers one job per kind on the picture (every kind) and on the volume (FFT, DCT).
template <typename Job>
void RegisterJobs(const std::string& prefix, Job job) {
  for (int32_t kind = TRANSFORM_FFT; kind <= TRANSFORM_FHT; ++kind)
    for (bool volume : {false, true}) {
      if (volume && kind != TRANSFORM_FFT && kind != TRANSFORM_DCT) continue;
      const std::string name = prefix + (volume ? "/volume/" : "/picture/") + kKinds[kind];
      benchmark::RegisterBenchmark(name.c_str(),
                                   [=](benchmark::State& s) { job(s, volume ? Volume() : Picture(), kind, volume); })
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

struct FftwJob {
  size_t count;
  float* real;
  fftwf_complex* spectrum;
  fftwf_plan plan;
  FftwJob(int32_t kind, bool forward, bool volume) {
    const int rank = volume ? 3 : 2;
    const int n = volume ? 256 : 2048;
    const int dims[3] = {n, n, n};
    count = volume ? size_t(n) * n * n : size_t(n) * n;
    real = fftwf_alloc_real(count);
    spectrum = fftwf_alloc_complex(count);
    const fftwf_r2r_kind dct = forward ? FFTW_REDFT10 : FFTW_REDFT01;
    const fftwf_r2r_kind cosines[3] = {dct, dct, dct};
    const fftwf_r2r_kind hartley[3] = {FFTW_DHT, FFTW_DHT, FFTW_DHT};
    switch (kind) {
      case TRANSFORM_FFT:
        plan = forward ? fftwf_plan_dft_r2c(rank, dims, real, spectrum, FFTW_ESTIMATE)
                       : fftwf_plan_dft_c2r(rank, dims, spectrum, real, FFTW_ESTIMATE);
        break;
      case TRANSFORM_FFT_COMPLEX:
        plan = fftwf_plan_dft(rank, dims, spectrum, spectrum, forward ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
        break;
      case TRANSFORM_DCT: plan = fftwf_plan_r2r(rank, dims, real, real, cosines, FFTW_ESTIMATE); break;
      case TRANSFORM_DCT8: {  // 8 x 8 blocks of the picture, both axes, in place
        const fftwf_iodim block[2] = {{8, n, n}, {8, 1, 1}};
        const fftwf_iodim blocks[2] = {{n / 8, 8 * n, 8 * n}, {n / 8, 8, 8}};
        plan = fftwf_plan_guru_r2r(2, block, 2, blocks, real, real, cosines, FFTW_ESTIMATE);
        break;
      }
      default: plan = fftwf_plan_r2r(rank, dims, real, real, hartley, FFTW_ESTIMATE); break;
    }
    std::memset(spectrum, 0, sizeof(fftwf_complex) * count);
    for (size_t i = 0; i < count; ++i) real[i] = float(i & 255);
  }
  ~FftwJob() {
    fftwf_destroy_plan(plan);
    fftwf_free(real);
    fftwf_free(spectrum);
  }
};

// Conversion to float, transform, for every layer.
void FftwForward(benchmark::State& state, Lattice& lattice, int32_t kind, bool volume) {
  FftwJob job(kind, true, volume);
  for (auto _ : state) {
    for (size_t k = 0; k < lattice.layers.size(); ++k) {
      LoadFloat(lattice, static_cast<int>(k), job.real, job.count, !volume);
      if (kind == TRANSFORM_FFT_COMPLEX)
        for (size_t i = 0; i < job.count; ++i) job.spectrum[i][0] = job.real[i], job.spectrum[i][1] = 0;
      fftwf_execute(job.plan);
      benchmark::DoNotOptimize(job.spectrum);
    }
  }
}

// Transform, scale and conversion back to the element type, for every layer.
void FftwInverse(benchmark::State& state, Lattice& lattice, int32_t kind, bool volume) {
  FftwJob job(kind, false, volume);
  std::vector<unsigned char> out(job.count * (volume ? 2 : 1));
  for (auto _ : state) {
    for (size_t k = 0; k < lattice.layers.size(); ++k) {
      fftwf_execute(job.plan);  // c2r destroys its input: the figure is the transform's cost
      if (kind == TRANSFORM_FFT_COMPLEX)
        for (size_t i = 0; i < job.count; ++i) job.real[i] = job.spectrum[i][0];
      if (volume) StoreBack<int16_t>(job.real, job.count, float(job.count), out, -32768, 32767);
      else StoreBack<uint8_t>(job.real, job.count, float(job.count), out, 0, 255);
      benchmark::DoNotOptimize(out.data());
    }
  }
}

#endif

const bool registered = [] {
  RegisterJobs("Forward", [](benchmark::State& s, Lattice& l, int32_t kind, bool) { Forward(s, l, kind); });
  RegisterJobs("Inverse", [](benchmark::State& s, Lattice& l, int32_t kind, bool) { Inverse(s, l, kind); });
#if VEXLAR_HAVE_FFTW
  RegisterJobs("FFTW/Forward", FftwForward);
  RegisterJobs("FFTW/Inverse", FftwInverse);
#endif
  return true;
}();

}  // namespace
