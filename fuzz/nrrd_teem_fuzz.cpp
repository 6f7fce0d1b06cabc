// `vexlar volume`'s reading through teem on mutated headers and data files: the host's
// screen of the header, then teem's reader, then the detached writer. An input is a
// header file and, after the first line "#DATA", the bytes of its data file "d.raw" (a
// header without that line is an attached NRRD, or names no file that is there). A
// volume the screen passes must come back from teem with the screened sizes, and every
// refusal says why.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "formats/nrrd_teem_io.h"

namespace {

// Kept for the whole run (never destroyed, so that the exit handler that removes the
// folder still has its name).
const std::string& ScratchFolder() {
  static const std::string* folder = [] {
    const char* base = std::getenv("TMPDIR");
    auto* path = new std::string(std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/nrrd_teem_fuzz_" +
                                 std::to_string(getpid()));
    std::filesystem::create_directories(*path);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchFolder(), ignored);
    });
    return path;
  }();
  return *folder;
}

void WriteWhole(const std::string& path, const char* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

}  // namespace

// teem's gzip and bzip2 readers return on a corrupt stream without freeing their
// decompression state; a run of the host ends there and the system takes the memory
// back, so those blocks are not this target's findings.
extern "C" const char* __lsan_default_suppressions() { return "leak:_nrrdGzOpen\nleak:libbz2\nleak:libz.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (size_t{1} << 20)) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string& folder = ScratchFolder();
  const size_t split = input.find("\n#DATA\n");
  const std::string header = split == std::string::npos ? input : input.substr(0, split + 1);
  const std::string samples = split == std::string::npos ? "" : input.substr(split + 7);
  const std::string headerPath = folder + "/h.nhdr";
  WriteWhole(headerPath, header.data(), header.size());
  WriteWhole(folder + "/d.raw", samples.data(), samples.size());

  cli::NrrdVolume volume;
  std::string error;
  if (!volume.ReadHeader(headerPath, "h.nhdr", folder, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const int64_t sizes[4] = {volume.sizes()[0], volume.sizes()[1], volume.sizes()[2], volume.volumes()};
  for (const int64_t side : sizes)
    if (side < 1 || side > 32767) std::abort();
  const int64_t count = sizes[0] * sizes[1] * sizes[2] * sizes[3];
  // Only small volumes are read, so that a run stays quick.
  if (count > (int64_t{1} << 20)) return 0;
  if (!volume.Read(&error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (volume.samples().size() != static_cast<size_t>(count)) std::abort();
  if (!volume.Write(folder + "/out.nhdr", 0.0, &error) && error.empty()) std::abort();
  return 0;
}
