// ForwardTransform and InverseTransform, every kind, on a 2048 x 2048 picture of three
// unsigned-byte layers and on a 256^3 signed 16-bit volume, side by side with FFTW doing
// the same job (fftw_peer.h). The calls timed are those of the shipped library, loaded
// beside this program as a host loads it. A forward row also reports the bytes the
// module held at its peak beyond its output ("overhead_pct" of the output, and
// "peakMB"), from one more call of the module linked here over the counting heap.
#include <memory>
#include <string>
#include <vector>

#include "counting_heap.h"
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

void Forward(benchmark::State& state, const TransformEntryPoints& m, Lattice& lattice, int32_t kind) {
  ForwardSetup settings{0xF, kind};
  SetupBlock setup{&settings, sizeof settings};
  const std::unique_ptr<FftwPeer> peer = PeerOf(lattice, kind, true);
  DataSet* out = nullptr;
  const Side ours{[&] { out = m.forward(&setup, &lattice.set, nullptr); }, [&] { m.freeForward(out); }};
  SideBySide(state, ours, PeerSide(*peer));
  ReportPeakMemory(state, lattice, &setup);
}

void Inverse(benchmark::State& state, const TransformEntryPoints& m, Lattice& lattice, int32_t kind) {
  ForwardSetup settings{0xF, kind};
  SetupBlock setup{&settings, sizeof settings};
  DataSet* frequency = m.forward(&setup, &lattice.set, nullptr);
  const std::unique_ptr<FftwPeer> peer = PeerOf(lattice, kind, false);
  DataSet* out = nullptr;
  const Side ours{[&] { out = m.inverse(nullptr, frequency, nullptr); }, [&] { m.freeInverse(out); }};
  SideBySide(state, ours, PeerSide(*peer));
  m.freeForward(frequency);
}

const char* const kKinds[] = {"fft", "fft_complex", "dct", "dct8", "fht"};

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
          if (forward) Forward(s, *shipped, lattice, kind);
          else Inverse(s, *shipped, lattice, kind);
        });
      }
  return true;
}();

}  // namespace
