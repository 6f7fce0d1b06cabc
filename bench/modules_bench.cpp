// ForwardTransform and InverseTransform, every kind, on a 2048 x 2048 picture of three
// unsigned-byte layers and on a 256^3 signed 16-bit volume, side by side with FFTW doing
// the same job (fftw_peer.h). The calls timed are those of the shipped library, loaded
// beside this program as a host loads it. A forward row also reports the bytes the
// module held at its peak beyond its output ("overhead_pct" of the output, and
// "peakMB"), from one more call of the module linked here over the counting heap.
// The same calls at every size of the size table ("Size/..."): pictures of 256^2 to
// 4096^2 (three byte layers) and volumes of 64^3 to 256^3 (16-bit), and the compute
// floor they are measured against ("Floor/fma": the GFLOP/s of one core running fused
// multiply-adds on registers alone). The block DCT's rows are also set beside a fresh
// memcpy of their output ("Size/.../dct8_over_memcpy/...").
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "counting_heap.h"
#include "frame/heap_blocks.h"
#include "fftw_peer.h"
#include "module_lattice.h"
#include "side_by_side.h"
#include "transform_entry_points.h"
#include "vexlar/entry_points.h"

namespace {

using Lattice = ModuleLattice;

Lattice& Picture() {
  static Lattice picture(2048, 2048, 1, ELEM_U8, 3);
  return picture;
}
Lattice& Volume() {
  static Lattice volume(256, 256, 256, ELEM_S16, 1);
  return volume;
}

std::unique_ptr<FftwPeer> PeerOf(const Lattice& lattice, int32_t kind, bool forward) {
  const PeerConfig config{kind, forward, {lattice.sizes[0], lattice.sizes[1], lattice.sizes[2]}, lattice.type, true};
  return std::make_unique<FftwPeer>(config, lattice.Samples());
}

Side PeerSide(FftwPeer& peer) { return Side{[&peer] { peer.Run(); }, [&peer] { peer.ReleaseOutputs(); }}; }

// The shipped library's entry points; null when it cannot be loaded.
const TransformEntryPoints* Shipped() {
  static LibraryHandle library;
  static const bool open = library.Open(LibraryHandle::BesideExecutable());
  static const TransformEntryPoints modules(library);
  return open && modules.Resolved() ? &modules : nullptr;
}

// Peak bytes of one forward call beyond those it hands out, as a percentage of them.
void ReportPeakMemory(benchmark::State& state, Lattice& lattice, SetupBlock* setup) {
  const size_t before = counting_heap::LiveBytes();
  counting_heap::ResetPeak();
  DataSet* out = ForwardTransform_MAIN_MODULE_FUNC(setup, &lattice.set, nullptr);
  const size_t peak = counting_heap::PeakBytes() - before, output = counting_heap::LiveBytes() - before;
  ForwardTransform_FREE_DATA(out);
  state.counters["peakMB"] = double(peak) / (1 << 20);
  state.counters["overhead_pct"] = output > 0 ? 100.0 * double(peak - output) / double(output) : 0.0;
}

// A fresh memcpy of a call's output, the floor of a pass that writes it once: blocks of
// each layer's output size from the library's heap (its page policy), filled from warm
// sources of that size.
class FreshCopy {
 public:
  FreshCopy(size_t bytes, int layers) : sources_(static_cast<size_t>(layers), std::vector<unsigned char>(bytes, 1)) {}
  ~FreshCopy() { Release(); }
  FreshCopy(const FreshCopy&) = delete;
  FreshCopy& operator=(const FreshCopy&) = delete;
  Side AsSide() {
    return {[this] {
              for (const auto& source : sources_) {
                void* block = HeapBlockAlloc(source.size());
                if (block == nullptr) std::abort();
                std::memcpy(block, source.data(), source.size());
                blocks_.push_back(block);
              }
              benchmark::ClobberMemory();
            },
            [this] { Release(); }};
  }

 private:
  void Release() {
    for (void* block : blocks_) HeapBlockFree(block);
    blocks_.clear();
  }
  std::vector<std::vector<unsigned char>> sources_;
  std::vector<void*> blocks_;
};

// Bytes of one layer's output: the frequency data's floats forward, the lattice's samples
// inverse.
size_t OutputBytes(const DataSet* out, bool forward, const Lattice& lattice) {
  if (!forward) return lattice.layers[0].size();
  const auto& record = *static_cast<const FrequencyRecord*>(out->items[0].record);
  return size_t(record.sizes[0]) * size_t(record.sizes[1]) * size_t(record.sizes[2]) * sizeof(float);
}

// The peer of a row: FFTW doing the same job, or a fresh memcpy of our output.
enum class Peer { kFftw, kMemcpy };

void Forward(benchmark::State& state, const TransformEntryPoints& m, Lattice& lattice, int32_t kind, Peer against) {
  ForwardSetup settings{0xF, kind};
  SetupBlock setup{&settings, sizeof settings};
  DataSet* out = nullptr;
  std::unique_ptr<FreshCopy> copy;
  if (against == Peer::kMemcpy) {
    out = m.forward(&setup, &lattice.set, nullptr);
    copy = std::make_unique<FreshCopy>(OutputBytes(out, true, lattice), static_cast<int>(lattice.layers.size()));
    m.freeForward(out);
  }
  const std::unique_ptr<FftwPeer> peer = copy ? nullptr : PeerOf(lattice, kind, true);
  const Side ours{[&] { out = m.forward(&setup, &lattice.set, nullptr); }, [&] { m.freeForward(out); }};
  SideBySide(state, ours, peer ? PeerSide(*peer) : copy->AsSide());
  ReportPeakMemory(state, lattice, &setup);
}

void Inverse(benchmark::State& state, const TransformEntryPoints& m, Lattice& lattice, int32_t kind, Peer against) {
  ForwardSetup settings{0xF, kind};
  SetupBlock setup{&settings, sizeof settings};
  DataSet* frequency = m.forward(&setup, &lattice.set, nullptr);
  std::unique_ptr<FreshCopy> copy;
  if (against == Peer::kMemcpy)
    copy = std::make_unique<FreshCopy>(OutputBytes(frequency, false, lattice), static_cast<int>(lattice.layers.size()));
  const std::unique_ptr<FftwPeer> peer = copy ? nullptr : PeerOf(lattice, kind, false);
  DataSet* out = nullptr;
  const Side ours{[&] { out = m.inverse(nullptr, frequency, nullptr); }, [&] { m.freeInverse(out); }};
  SideBySide(state, ours, peer ? PeerSide(*peer) : copy->AsSide());
  m.freeForward(frequency);
}

const char* const kKinds[] = {"fft", "fft_complex", "dct", "dct8", "fht"};

struct TableSize {
  const char* name;
  int16_t x, y, z;
  int16_t type;
  int layers;
};

const TableSize kTableSizes[] = {
    {"256x256x3", 256, 256, 1, ELEM_U8, 3},      {"512x512x3", 512, 512, 1, ELEM_U8, 3},
    {"1024x1024x3", 1024, 1024, 1, ELEM_U8, 3},  {"2048x2048x3", 2048, 2048, 1, ELEM_U8, 3},
    {"4096x4096x3", 4096, 4096, 1, ELEM_U8, 3},  {"64x64x64", 64, 64, 64, ELEM_S16, 1},
    {"128x128x128", 128, 128, 128, ELEM_S16, 1}, {"256x256x256", 256, 256, 256, ELEM_S16, 1},
};

// One lattice of each size, made when a row first needs it.
Lattice& LatticeOf(const TableSize& size) {
  static std::map<std::string, std::unique_ptr<Lattice>> lattices;
  std::unique_ptr<Lattice>& lattice = lattices[size.name];
  if (!lattice) lattice = std::make_unique<Lattice>(size.x, size.y, size.z, size.type, size.layers);
  return *lattice;
}

// Twelve independent chains of multiply-adds, eight floats wide with FMA (four with
// SSE's multiply and add), enough to keep every unit busy through each one's latency.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2,fma"))) double FmaFlops(long rounds) {
  __m256 acc[12];
  for (int i = 0; i < 12; ++i) acc[i] = _mm256_set1_ps(1.0f + 0.001f * static_cast<float>(i));
  const __m256 a = _mm256_set1_ps(0.999999f), b = _mm256_set1_ps(1e-7f);
  for (long r = 0; r < rounds; ++r)
    for (int i = 0; i < 12; ++i) acc[i] = _mm256_fmadd_ps(acc[i], a, b);
  __m256 sum = acc[0];
  for (int i = 1; i < 12; ++i) sum = _mm256_add_ps(sum, acc[i]);
  benchmark::DoNotOptimize(sum);
  return 2.0 * 8 * 12 * static_cast<double>(rounds);
}
#endif

double MulAddFlops(long rounds) {
  float acc[12][4];
  for (int i = 0; i < 12; ++i)
    for (float& lane : acc[i]) lane = 1.0f + 0.001f * static_cast<float>(i);
  for (long r = 0; r < rounds; ++r)
    for (auto& chain : acc)
      for (float& lane : chain) lane = lane * 0.999999f + 1e-7f;
  benchmark::DoNotOptimize(acc);
  return 2.0 * 4 * 12 * static_cast<double>(rounds);
}

void ComputeFloor(benchmark::State& state) {
  double best = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
#if defined(__x86_64__) || defined(__i386__)
    const double flops = __builtin_cpu_supports("fma") ? FmaFlops(20000000) : MulAddFlops(20000000);
#else
    const double flops = MulAddFlops(20000000);
#endif
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    best = std::max(best, flops / seconds);
  }
  state.counters["gflops"] = best / 1e9;
}

const bool registered = [] {
  for (bool volume : {false, true})
    for (int32_t kind = TRANSFORM_FFT; kind <= TRANSFORM_FHT; ++kind)
      for (bool forward : {true, false}) {
        const std::string name = std::string("Module/") + (volume ? "volume/" : "picture/") + kKinds[kind] +
                                 (forward ? "/forward" : "/inverse");
        RegisterSideBySide(name, [=](benchmark::State& s) {
          const TransformEntryPoints* shipped = Shipped();
          if (shipped == nullptr) return s.SkipWithError("cannot load the library beside the benchmarks");
          Lattice& lattice = volume ? Volume() : Picture();
          if (forward) Forward(s, *shipped, lattice, kind, Peer::kFftw);
          else Inverse(s, *shipped, lattice, kind, Peer::kFftw);
        });
      }
  for (const TableSize& size : kTableSizes)
    for (int32_t kind = TRANSFORM_FFT; kind <= TRANSFORM_FHT; ++kind)
      for (bool forward : {true, false}) {
        const std::string name =
            std::string("Size/") + size.name + "/" + kKinds[kind] + (forward ? "/forward" : "/inverse");
        RegisterSideBySide(name, [=](benchmark::State& s) {
          const TransformEntryPoints* shipped = Shipped();
          if (shipped == nullptr) return s.SkipWithError("cannot load the library beside the benchmarks");
          Lattice& lattice = LatticeOf(size);
          if (forward) Forward(s, *shipped, lattice, kind, Peer::kFftw);
          else Inverse(s, *shipped, lattice, kind, Peer::kFftw);
        });
      }
  // The block DCT against the memory floor: one pass that writes its output once.
  for (const TableSize& size : kTableSizes)
    for (bool forward : {true, false}) {
      const std::string name =
          std::string("Size/") + size.name + "/dct8_over_memcpy" + (forward ? "/forward" : "/inverse");
      RegisterSideBySide(name, [=](benchmark::State& s) {
        const TransformEntryPoints* shipped = Shipped();
        if (shipped == nullptr) return s.SkipWithError("cannot load the library beside the benchmarks");
        Lattice& lattice = LatticeOf(size);
        if (forward) Forward(s, *shipped, lattice, TRANSFORM_DCT8, Peer::kMemcpy);
        else Inverse(s, *shipped, lattice, TRANSFORM_DCT8, Peer::kMemcpy);
      });
    }
  benchmark::RegisterBenchmark("Floor/fma", ComputeFloor)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  return true;
}();

}  // namespace
