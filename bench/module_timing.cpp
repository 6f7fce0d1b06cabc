// Times the transform module calls of the library as a host loads it: libvexlar.so
// natively, Vexlar.dll in the Windows build (run under wine). Built in both builds
// from this one source, so that scripts/bench-dll.sh can set the DLL's times beside
// the native ones on the same calls. Plain timing loop, no benchmark library: every
// row is the fastest of N calls.
//   vexlar_module_timing [runs] [name filter]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include "library/library_loader.h"
#include "module_lattice.h"
#include "transform_entry_points.h"

namespace {

using Modules = TransformEntryPoints;

// The fastest of `runs` calls of `call`, each followed by the untimed `release`.
template <typename Call, typename Release>
double FastestMs(int runs, Call call, Release release) {
  double best = std::numeric_limits<double>::infinity();
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    DataSet* out = call();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (out == nullptr) return -1;
    release(out);
    best = std::min(best, ms);
  }
  return best;
}

void TimeLattice(const Modules& m, ModuleLattice& lattice, const char* data, int runs, const std::string& filter) {
  const char* const kinds[] = {"fft", "fft_complex", "dct", "dct8", "fht"};
  for (int32_t kind = TRANSFORM_FFT; kind <= TRANSFORM_FHT; ++kind) {
    ForwardSetup settings{0xF, kind};
    SetupBlock setup{&settings, sizeof settings};
    const std::string row = std::string(data) + "/" + kinds[kind];
    if (row.find(filter) == std::string::npos) continue;
    const double forward = FastestMs(runs, [&] { return m.forward(&setup, &lattice.set, nullptr); }, m.freeForward);
    DataSet* frequency = m.forward(&setup, &lattice.set, nullptr);
    const double inverse =
        frequency ? FastestMs(runs, [&] { return m.inverse(nullptr, frequency, nullptr); }, m.freeInverse) : -1;
    if (frequency) m.freeForward(frequency);
    std::printf("%s/forward %.2f\n%s/inverse %.2f\n", row.c_str(), forward, row.c_str(), inverse);
    std::fflush(stdout);
  }
}

// With VEXLAR_BENCH_SMALL_PAGES set, the native run gets no transparent huge pages, so
// that its fresh outputs fault in 4 KB pages as the DLL's do under wine.
void ApplyPageSizeChoice() {
#if defined(__linux__)
  if (std::getenv("VEXLAR_BENCH_SMALL_PAGES") != nullptr) prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  ApplyPageSizeChoice();
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string filter = argc > 2 ? argv[2] : "";
  LibraryHandle library;
  if (!library.Open(LibraryHandle::BesideExecutable())) {
    std::fprintf(stderr, "%s\n", library.error().c_str());
    return 1;
  }
  const Modules modules(library);
  if (!modules.Resolved()) {
    std::fprintf(stderr, "the library lacks a transform entry point\n");
    return 1;
  }
  {
    ModuleLattice picture(2048, 2048, 1, ELEM_U8, 3);
    TimeLattice(modules, picture, "picture", runs, filter);
  }
  ModuleLattice volume(256, 256, 256, ELEM_S16, 1);
  TimeLattice(modules, volume, "volume", runs, filter);
  return 0;
}
