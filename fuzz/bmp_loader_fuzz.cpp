// The bitmap loader on arbitrary file contents: the input becomes a file of its own
// (one per fuzzing process), loaded through the module's entry point and released.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "scratch_file.h"
#include "vexlar/entry_points.h"

namespace {

int32_t LoadI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Pictures up to 32767 x 32767 are valid, and a few header bytes can ask for one: the
// loader then allocates and clears three planes of up to 1 GiB, which would only slow
// the fuzzer down and exhaust its memory limit. Such inputs are skipped.
bool AsksForAHugePicture(const uint8_t* data, size_t size) {
  constexpr int64_t kMaxPixels = int64_t{1} << 22;
  if (size < 26) return false;
  const int64_t w = LoadI32(data + 18);
  const int64_t h = LoadI32(data + 22);
  return w > 0 && h > 0 && w * h > kMaxPixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (AsksForAHugePicture(data, size)) return 0;
  const std::string& path = ScratchBitmapPath("bmp_loader_fuzz");
  if (path.size() >= VX_FILE_PATH_BYTES) return 0;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return 0;

  char buffer[VX_FILE_PATH_BYTES] = {};
  std::memcpy(buffer, path.c_str(), path.size());
  SetupBlock setup{buffer, VX_FILE_PATH_BYTES};
  DataSet* set = LatticeLoader_MAIN_MODULE_FUNC(&setup, nullptr, nullptr);
  LatticeLoader_FREE_DATA(set);
  return 0;
}
