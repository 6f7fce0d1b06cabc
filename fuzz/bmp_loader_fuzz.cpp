// The bitmap loader on arbitrary file contents: the input becomes a file of its own
// (one per fuzzing process), loaded through the module's entry point and released.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/entry_points.h"

namespace {

const std::string& InputPath() {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    std::string p = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/bmp_loader_fuzz_" +
                    std::to_string(getpid()) + ".bmp";
    std::atexit([] { std::remove(InputPath().c_str()); });
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = InputPath();
  if (path.size() >= kFilePathBytes) return 0;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return 0;

  char buffer[kFilePathBytes] = {};
  std::memcpy(buffer, path.c_str(), path.size());
  SetupBlock setup{buffer, kFilePathBytes};
  DataSet* set = LatticeLoader_MAIN_MODULE_FUNC(&setup, nullptr, nullptr);
  LatticeLoader_FREE_DATA(set);
  return 0;
}
