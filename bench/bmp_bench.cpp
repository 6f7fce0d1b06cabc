// Loading and saving a 4096 x 4096 24-bit picture against a plain fread / fwrite of the
// same bytes: the modules should cost little beyond the file transfer itself.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "vexlar/entry_points.h"

namespace {

constexpr int kSide = 4096;
constexpr size_t kPlane = size_t{kSide} * kSide;
constexpr size_t kFileBytes = 54 + 3 * kPlane;

// A file of this process in the system's temporary folder.
std::string BenchPath(const char* name) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  const std::string base = error ? std::string(".") : folder.string();
  return base + "/vexlar_bmp_bench_" + std::to_string(getpid()) + name;
}

// A path in the 256-byte setup buffer of the two modules.
struct PathSetup {
  char buffer[VX_FILE_PATH_BYTES] = {};
  SetupBlock block{buffer, VX_FILE_PATH_BYTES};
  explicit PathSetup(const std::string& path) { path.copy(buffer, sizeof buffer - 1); }
};

// The picture as a host's lattice of three byte layers.
struct PictureInput {
  std::vector<uint8_t> planes[3];
  LatticeRecord record{};
  DataItem item{};
  DataSet set{};
  PictureInput() {
    for (int k = 0; k < 3; ++k) {
      planes[k].resize(kPlane);
      for (size_t i = 0; i < kPlane; ++i) planes[k][i] = static_cast<uint8_t>(i * (k + 3) + (i >> 12));
      record.layers[k] = planes[k].data();
      record.layerTypes[k] = ELEM_U8;
    }
    const int16_t sizes[3] = {kSide, kSide, 1};
    for (int a = 0; a < 3; ++a) record.sizes[a] = sizes[a];
    record.imageFlag = 1;
    item.typeId = DATA_LATTICE;
    item.record = &record;
    item.recordSize = sizeof record;
    set.itemCount = 1;
    set.items = &item;
  }
};

// The saved picture, written once for the loading benchmarks.
const std::string& SavedPicture() {
  static const std::string path = [] {
    static PictureInput input;
    const std::string p = BenchPath("_load.bmp");
    PathSetup setup(p);
    LatticeSaver_MAIN_MODULE_FUNC(&setup.block, &input.set, nullptr);
    return p;
  }();
  return path;
}

void BM_BmpLoad24(benchmark::State& state) {
  PathSetup setup(SavedPicture());
  for (auto _ : state) {
    DataSet* set = LatticeLoader_MAIN_MODULE_FUNC(&setup.block, nullptr, nullptr);
    if (set == nullptr) state.SkipWithError("load failed");
    LatticeLoader_FREE_DATA(set);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

// Reads the file whole into `bytes`; false when that fails.
bool ReadWhole(const std::string& path, uint8_t* bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  const bool read = std::fread(bytes, 1, kFileBytes, file) == kFileBytes;
  std::fclose(file);
  return read;
}

// The peer of the load: the same bytes read into a new block, as the loader must hand
// out new blocks (the kernel's first touch of their pages is part of both).
void BM_BmpLoad24PeerFread(benchmark::State& state) {
  const std::string& path = SavedPicture();
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[kFileBytes]);
    if (!ReadWhole(path, bytes.get())) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(bytes.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

// The same into one block reused by every read: the file transfer alone.
void BM_BmpLoad24PeerFreadWarm(benchmark::State& state) {
  std::vector<uint8_t> bytes(kFileBytes);
  const std::string& path = SavedPicture();
  for (auto _ : state) {
    if (!ReadWhole(path, bytes.data())) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void BM_BmpSave24(benchmark::State& state) {
  PictureInput input;
  const std::string path = BenchPath("_save.bmp");
  PathSetup setup(path);
  for (auto _ : state) LatticeSaver_MAIN_MODULE_FUNC(&setup.block, &input.set, nullptr);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
  std::remove(path.c_str());
}

void BM_BmpSave24PeerFwrite(benchmark::State& state) {
  std::vector<uint8_t> bytes(kFileBytes, 0x5A);
  const std::string path = BenchPath("_fwrite.bmp");
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
      state.SkipWithError("write failed");
    if (file != nullptr) std::fclose(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
  std::remove(path.c_str());
}

// Removes the loading benchmarks' picture when the program ends.
struct SavedPictureCleanup {
  ~SavedPictureCleanup() { std::remove(BenchPath("_load.bmp").c_str()); }
} cleanup;

}  // namespace

BENCHMARK(BM_BmpLoad24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpLoad24PeerFread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpLoad24PeerFreadWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpSave24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpSave24PeerFwrite)->Unit(benchmark::kMillisecond);
