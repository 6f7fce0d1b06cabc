#include "fftw_peer.h"

#include <fftw3.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frame/heap_blocks.h"
#include "vexlar/records.h"
#include "vexlar/setup_blocks.h"

namespace {

constexpr float kSqrtHalf = 0.70710678f;
constexpr float kSqrtTwo = 1.41421356f;

// The lattice's grid as both sides see it: axis 0 fastest; FFTW lists axes slowest first.
struct Grid {
  int n[3];
  int dims = 0;
  size_t stride[3];
  size_t elements;
  size_t rows;       // lines along axis 0
  size_t halfRow;    // complex values of an r2c row: n0/2 + 1
  size_t halfCount;  // complex values of an r2c result
  std::vector<int> fftwDims;
  explicit Grid(const int sizes[3]) {
    for (int a = 0; a < 3; ++a) {
      n[a] = sizes[a];
      if (n[a] > 1) dims = a + 1;
    }
    stride[0] = 1;
    stride[1] = static_cast<size_t>(n[0]);
    stride[2] = stride[1] * static_cast<size_t>(n[1]);
    elements = stride[2] * static_cast<size_t>(n[2]);
    rows = elements / static_cast<size_t>(n[0]);
    halfRow = static_cast<size_t>(n[0] / 2 + 1);
    halfCount = halfRow * rows;
    for (int a = dims - 1; a >= 0; --a) fftwDims.push_back(n[a]);
  }
  int Rank() const { return static_cast<int>(fftwDims.size()); }
};

// Wisdom shared by every peer of the process, read once from VEXLAR_FFTW_WISDOM.
const char* WisdomFile() {
  static const char* const file = [] {
    const char* name = std::getenv("VEXLAR_FFTW_WISDOM");
    if (name != nullptr && *name != '\0') fftwf_import_wisdom_from_filename(name);
    return name;
  }();
  return file;
}

void SaveWisdom() {
  if (const char* name = WisdomFile(); name != nullptr && *name != '\0') fftwf_export_wisdom_to_filename(name);
}

// Alignment of the fresh outputs: at least what fftwf_malloc gives the planning arrays.
constexpr uintptr_t kOutputAlignment = 64;

constexpr unsigned kFromScratch = FFTW_MEASURE | FFTW_DESTROY_INPUT;
constexpr unsigned kFromStored = FFTW_MEASURE | FFTW_PRESERVE_INPUT;

// Saturating, truncating conversions of a quotient to the lattice's element type.
inline void Put(float q, float* out) { *out = q; }
inline void Put(float q, uint8_t* out) { *out = q >= 255.0f ? uint8_t{255} : q <= 0.0f ? uint8_t{0} : static_cast<uint8_t>(q); }
inline void Put(float q, int16_t* out) {
  *out = q >= 32767.0f ? int16_t{32767} : q <= -32768.0f ? int16_t{-32768} : static_cast<int16_t>(q);
}

// Calls `f` with the samples at `p` typed by `type`.
template <typename Pointer, typename F>
void WithType(int16_t type, Pointer p, F f) {
  using Byte = std::conditional_t<std::is_const_v<std::remove_pointer_t<Pointer>>, const uint8_t, uint8_t>;
  using Short = std::conditional_t<std::is_const_v<std::remove_pointer_t<Pointer>>, const int16_t, int16_t>;
  using Float = std::conditional_t<std::is_const_v<std::remove_pointer_t<Pointer>>, const float, float>;
  if (type == ELEM_U8) f(static_cast<Byte*>(p));
  else if (type == ELEM_S16) f(static_cast<Short*>(p));
  else f(static_cast<Float*>(p));
}

size_t SampleBytes(int16_t type) { return type == ELEM_U8 ? 1 : type == ELEM_S16 ? 2 : 4; }

void LoadFloats(const void* samples, int16_t type, float* out, size_t count, float scale) {
  WithType(type, samples, [&](auto* in) {
    for (size_t i = 0; i < count; ++i) out[i] = scale * static_cast<float>(in[i]);
  });
}

void LoadComplex(const void* samples, int16_t type, fftwf_complex* out, size_t count) {
  WithType(type, samples, [&](auto* in) {
    for (size_t i = 0; i < count; ++i) {
      out[i][0] = static_cast<float>(in[i]);
      out[i][1] = 0.0f;
    }
  });
}

// `count` values read `inStride` floats apart, scaled, into samples of `type`.
void StoreSamples(const float* in, size_t inStride, void* samples, int16_t type, size_t count, float scale) {
  WithType(type, samples, [&](auto* out) {
    for (size_t i = 0; i < count; ++i) Put(scale * in[inStride * i], out + i);
  });
}

// Multiplies the values whose index along each transformed axis is 0 by `factor`: the
// orthonormal DCT's weight of the constant term.
void WeightZeroPlanes(float* values, const Grid& g, float factor) {
  for (int a = 0; a < g.dims; ++a) {
    const size_t inner = g.stride[a], outer = g.elements / (inner * static_cast<size_t>(g.n[a]));
    for (size_t b = 0; b < outer; ++b) {
      float* plane = values + b * inner * static_cast<size_t>(g.n[a]);
      for (size_t j = 0; j < inner; ++j) plane[j] *= factor;
    }
  }
}

// The true Hartley transform from an r2c result: H(k) = Re F(k) - Im F(k), and for the
// half r2c leaves out F(k) = conj F(-k), so H(k) = Re F(-k) + Im F(-k).
template <typename T>
void HartleyFromHalf(const fftwf_complex* half, const Grid& g, T* out, float scale) {
  const size_t n0 = static_cast<size_t>(g.n[0]), n1 = static_cast<size_t>(g.n[1]), n2 = static_cast<size_t>(g.n[2]);
  for (size_t z = 0; z < n2; ++z)
    for (size_t y = 0; y < n1; ++y) {
      const size_t row = y + n1 * z;
      const size_t mirror = (n1 - y) % n1 + n1 * ((n2 - z) % n2);
      const fftwf_complex* f = half + row * g.halfRow;
      const fftwf_complex* m = half + mirror * g.halfRow;
      T* o = out + row * n0;
      for (size_t x = 0; x < g.halfRow; ++x) Put(scale * (f[x][0] - f[x][1]), o + x);
      for (size_t x = g.halfRow; x < n0; ++x) Put(scale * (m[n0 - x][0] + m[n0 - x][1]), o + x);
    }
}

// The block DCT works on rows of blocks: 8 lines along every axis but axis 0, copied
// into a compact scratch that stays in cache, transformed by one plan, weighted there.
struct BlockRows {
  std::vector<size_t> origins;       // first element of each row of blocks
  std::vector<size_t> lineOffsets;   // each line of a row of blocks, from its origin
  std::vector<float> lineWeights;    // weight of each line: its axes 1 and 2, and the scale
  std::vector<float> pattern;        // weight along axis 0
  size_t lines = 1;
  BlockRows(const Grid& g, bool forward) {
    const float zero = forward ? kSqrtHalf : kSqrtTwo;  // weight of the constant term
    const int d1 = g.dims > 1 ? 8 : 1, d2 = g.dims > 2 ? 8 : 1;
    lines = static_cast<size_t>(d1 * d2);
    const float scale = std::pow(0.25f, static_cast<float>(g.dims));
    for (int z = 0; z < d2; ++z)
      for (int y = 0; y < d1; ++y) {
        lineOffsets.push_back(y * g.stride[1] + z * g.stride[2]);
        lineWeights.push_back(scale * (g.dims > 1 && y == 0 ? zero : 1.0f) * (g.dims > 2 && z == 0 ? zero : 1.0f));
      }
    for (int z = 0; z < g.n[2]; z += d2)
      for (int y = 0; y < g.n[1]; y += d1) origins.push_back(y * g.stride[1] + z * g.stride[2]);
    for (int x = 0; x < g.n[0]; ++x) pattern.push_back(x % 8 == 0 ? zero : 1.0f);
  }
};

// One 8-point plan over a row of blocks; input and output strides may differ.
fftwf_plan BlockPlan(const Grid& g, bool forward, float* in, const size_t inStride[3], float* out,
                     const size_t outStride[3]) {
  fftwf_iodim block[3];
  std::vector<fftwf_r2r_kind> kinds(static_cast<size_t>(g.dims), forward ? FFTW_REDFT10 : FFTW_REDFT01);
  for (int a = 0; a < g.dims; ++a)
    block[a] = {8, static_cast<int>(inStride[a]), static_cast<int>(outStride[a])};
  const fftwf_iodim loop = {g.n[0] / 8, 8, 8};
  return fftwf_plan_guru_r2r(g.dims, block, 1, &loop, in, out, kinds.data(),
                             in == out ? FFTW_MEASURE : kFromScratch);
}

}  // namespace

struct FftwPeer::Impl {
  PeerConfig config;
  Grid grid;
  std::vector<const void*> inputs;   // samples (forward) or stored coefficients (inverse)
  std::unique_ptr<FftwPeer> storedBy;  // the forward peer that made the stored coefficients
  std::vector<void*> outputs;
  std::vector<void*> freshBlocks;     // the heap blocks holding the fresh outputs
  fftwf_plan plan = nullptr;
  float* scratch = nullptr;           // converted samples, or working copies
  fftwf_complex* work = nullptr;      // complex results that a conversion pass reads
  std::unique_ptr<BlockRows> blocks;
  size_t compactStride[3] = {1, 0, 0};  // the block scratch's layout

  Impl(const PeerConfig& c, const std::vector<const void*>& samples) : config(c), grid(c.sizes) {
    WisdomFile();
    if (c.forward) {
      inputs = samples;
    } else {
      PeerConfig forward = c;
      forward.forward = true;
      forward.moduleCall = false;
      storedBy = std::make_unique<FftwPeer>(forward, samples);
      storedBy->Run();
      for (void* stored : storedBy->impl_->outputs) inputs.push_back(stored);
    }
    if (c.kind == TRANSFORM_DCT8) blocks = std::make_unique<BlockRows>(grid, c.forward);
    MakePlan();
    SaveWisdom();
    if (!c.moduleCall)
      for (size_t k = 0; k < inputs.size(); ++k) outputs.push_back(fftwf_malloc(OutputBytes()));
  }

  ~Impl() {
    fftwf_destroy_plan(plan);
    fftwf_free(scratch);
    fftwf_free(work);
    if (config.moduleCall) ReleaseFresh();
    else
      for (void* out : outputs) fftwf_free(out);
  }

  // A module's output comes from the library's heap (on Linux, huge pages for large
  // blocks), so the peer's fresh outputs do too: both sides pay the same page faults.
  void* FreshOutput() {
    void* block = HeapBlockAlloc(OutputBytes() + kOutputAlignment);
    if (block == nullptr) std::abort();
    freshBlocks.push_back(block);
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    return reinterpret_cast<void*>((address + kOutputAlignment - 1) / kOutputAlignment * kOutputAlignment);
  }

  void ReleaseFresh() {
    for (void* block : freshBlocks) HeapBlockFree(block);
    freshBlocks.clear();
    outputs.clear();
  }

  bool Inverse() const { return !config.forward; }
  bool ConvertsBack() const { return Inverse() && config.moduleCall; }

  size_t OutputBytes() const {
    const Grid& g = grid;
    if (ConvertsBack()) return g.elements * SampleBytes(config.sampleType);
    if (config.kind == TRANSFORM_FFT && config.forward) return g.halfCount * sizeof(fftwf_complex);
    if (config.kind == TRANSFORM_FFT_COMPLEX) return g.elements * sizeof(fftwf_complex);
    return g.elements * sizeof(float);
  }

  void MakePlan() {
    const Grid& g = grid;
    const int rank = g.Rank();
    const int* dims = g.fftwDims.data();
    void* target = fftwf_malloc(OutputBytes());  // stands for the fresh outputs while planning
    auto* targetFloats = static_cast<float*>(target);
    auto* targetComplex = static_cast<fftwf_complex*>(target);
    const int32_t kind = config.kind;
    if (kind == TRANSFORM_FFT && config.forward) {
      scratch = fftwf_alloc_real(g.elements);
      plan = fftwf_plan_dft_r2c(rank, dims, scratch, targetComplex, kFromScratch);
    } else if (kind == TRANSFORM_FFT) {
      work = fftwf_alloc_complex(g.halfCount);
      if (ConvertsBack()) scratch = fftwf_alloc_real(g.elements);
      plan = fftwf_plan_dft_c2r(rank, dims, work, ConvertsBack() ? scratch : targetFloats, kFromScratch);
    } else if (kind == TRANSFORM_FFT_COMPLEX && config.forward) {
      plan = fftwf_plan_dft(rank, dims, targetComplex, targetComplex, FFTW_FORWARD, FFTW_MEASURE);
    } else if (kind == TRANSFORM_FFT_COMPLEX) {
      if (ConvertsBack()) work = fftwf_alloc_complex(g.elements);
      auto* in = fftwf_alloc_complex(g.elements);
      plan = fftwf_plan_dft(rank, dims, in, ConvertsBack() ? work : targetComplex, FFTW_BACKWARD, kFromStored);
      fftwf_free(in);
    } else if (kind == TRANSFORM_DCT) {
      scratch = fftwf_alloc_real(g.elements);
      const std::vector<fftwf_r2r_kind> kinds(static_cast<size_t>(rank), config.forward ? FFTW_REDFT10 : FFTW_REDFT01);
      float* out = ConvertsBack() ? scratch : targetFloats;
      plan = fftwf_plan_r2r(rank, dims, scratch, out, kinds.data(), out == scratch ? FFTW_MEASURE : kFromScratch);
    } else if (kind == TRANSFORM_DCT8) {
      scratch = fftwf_alloc_real(blocks->lines * static_cast<size_t>(g.n[0]));
      compactStride[1] = static_cast<size_t>(g.n[0]);
      compactStride[2] = 8 * compactStride[1];
      const bool fullLayoutOut = !ConvertsBack();
      plan = BlockPlan(g, config.forward, scratch, compactStride, fullLayoutOut ? targetFloats : scratch,
                       fullLayoutOut ? g.stride : compactStride);
    } else {  // Hartley
      work = fftwf_alloc_complex(g.halfCount);
      if (config.forward) {
        scratch = fftwf_alloc_real(g.elements);
        plan = fftwf_plan_dft_r2c(rank, dims, scratch, work, kFromScratch);
      } else {
        float* in = fftwf_alloc_real(g.elements);
        plan = fftwf_plan_dft_r2c(rank, dims, in, work, kFromStored);
        fftwf_free(in);
      }
    }
    fftwf_free(target);
  }

  void RunLayer(const void* input, void* output) {
    const Grid& g = grid;
    const int16_t type = config.sampleType;
    const float unscaled = 1.0f, inverseScale = 1.0f / static_cast<float>(g.elements);
    switch (config.kind) {
      case TRANSFORM_FFT:
        if (config.forward) {
          LoadFloats(input, type, scratch, g.elements, 1.0f);
          fftwf_execute_dft_r2c(plan, scratch, static_cast<fftwf_complex*>(output));
        } else {
          std::memcpy(work, input, g.halfCount * sizeof(fftwf_complex));
          fftwf_execute_dft_c2r(plan, work, ConvertsBack() ? scratch : static_cast<float*>(output));
          if (ConvertsBack()) StoreSamples(scratch, 1, output, type, g.elements, inverseScale);
        }
        break;
      case TRANSFORM_FFT_COMPLEX:
        if (config.forward) {
          LoadComplex(input, type, static_cast<fftwf_complex*>(output), g.elements);
          fftwf_execute_dft(plan, static_cast<fftwf_complex*>(output), static_cast<fftwf_complex*>(output));
        } else {
          auto* in = const_cast<fftwf_complex*>(static_cast<const fftwf_complex*>(input));
          fftwf_execute_dft(plan, in, ConvertsBack() ? work : static_cast<fftwf_complex*>(output));
          if (ConvertsBack()) StoreSamples(work[0], 2, output, type, g.elements, inverseScale);
        }
        break;
      case TRANSFORM_DCT: RunDct(input, output); break;
      case TRANSFORM_DCT8: RunBlockDct(input, output); break;
      default:
        if (config.forward) {
          LoadFloats(input, type, scratch, g.elements, 1.0f);
          fftwf_execute_dft_r2c(plan, scratch, work);
          HartleyFromHalf(work, g, static_cast<float*>(output), unscaled);
        } else {
          fftwf_execute_dft_r2c(plan, const_cast<float*>(static_cast<const float*>(input)), work);
          const float scale = ConvertsBack() ? inverseScale : unscaled;
          WithType(ConvertsBack() ? type : int16_t{ELEM_F32}, output,
                   [&](auto* out) { HartleyFromHalf(work, g, out, scale); });
        }
    }
  }

  // The orthonormal weights: 1 / sqrt(2 N) per axis folded into the copy, and the
  // constant terms' weight on their planes.
  void RunDct(const void* input, void* output) {
    const Grid& g = grid;
    float scale = 1.0f;
    for (int a = 0; a < g.dims; ++a) scale /= std::sqrt(2.0f * static_cast<float>(g.n[a]));
    if (config.forward) {
      LoadFloats(input, config.sampleType, scratch, g.elements, scale);
      fftwf_execute_r2r(plan, scratch, static_cast<float*>(output));
      WeightZeroPlanes(static_cast<float*>(output), g, kSqrtHalf);
      return;
    }
    LoadFloats(input, ELEM_F32, scratch, g.elements, scale);
    WeightZeroPlanes(scratch, g, kSqrtTwo);
    fftwf_execute_r2r(plan, scratch, ConvertsBack() ? scratch : static_cast<float*>(output));
    if (ConvertsBack()) StoreSamples(scratch, 1, output, config.sampleType, g.elements, 1.0f);
  }

  // Row of blocks by row of blocks: the forward transform weights its output lines, the
  // inverse its input lines.
  void RunBlockDct(const void* input, void* output) {
    const Grid& g = grid;
    const BlockRows& b = *blocks;
    const size_t n0 = static_cast<size_t>(g.n[0]);
    const int16_t inputType = config.forward ? config.sampleType : int16_t{ELEM_F32};
    const size_t inputBytes = SampleBytes(inputType);
    for (size_t origin : b.origins) {
      for (size_t line = 0; line < b.lines; ++line) {
        const void* from = static_cast<const uint8_t*>(input) + (origin + b.lineOffsets[line]) * inputBytes;
        float* to = scratch + line * n0;
        LoadFloats(from, inputType, to, n0, 1.0f);
        if (!config.forward)
          for (size_t x = 0; x < n0; ++x) to[x] *= b.lineWeights[line] * b.pattern[x];
      }
      if (config.forward) {
        float* out = static_cast<float*>(output) + origin;
        fftwf_execute_r2r(plan, scratch, out);
        for (size_t line = 0; line < b.lines; ++line) {
          float* values = out + b.lineOffsets[line];
          for (size_t x = 0; x < n0; ++x) values[x] *= b.lineWeights[line] * b.pattern[x];
        }
      } else if (ConvertsBack()) {
        fftwf_execute_r2r(plan, scratch, scratch);
        for (size_t line = 0; line < b.lines; ++line) {
          void* to = static_cast<uint8_t*>(output) + (origin + b.lineOffsets[line]) * SampleBytes(config.sampleType);
          StoreSamples(scratch + line * n0, 1, to, config.sampleType, n0, 1.0f);
        }
      } else {
        fftwf_execute_r2r(plan, scratch, static_cast<float*>(output) + origin);
      }
    }
  }
};

FftwPeer::FftwPeer(const PeerConfig& config, const std::vector<const void*>& samples)
    : impl_(std::make_unique<Impl>(config, samples)) {}

FftwPeer::~FftwPeer() = default;

void FftwPeer::Run() {
  Impl& p = *impl_;
  for (size_t k = 0; k < p.inputs.size(); ++k) {
    if (p.config.moduleCall) p.outputs.push_back(p.FreshOutput());
    p.RunLayer(p.inputs[k], p.outputs[k]);
  }
}

void FftwPeer::ReleaseOutputs() {
  Impl& p = *impl_;
  if (p.config.moduleCall) p.ReleaseFresh();
}

const void* FftwPeer::Output(size_t k) const { return impl_->outputs.at(k); }
