// The host's own NRRD header reader (the one the Windows host reads volumes with) on
// arbitrary file starts. A header it takes must describe data the reader can size: three
// axes of 1 ... 32767 voxels and a data offset inside the text it was given.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/volume_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > cli::kNrrdHeaderLimit) return 0;
  const std::string start(reinterpret_cast<const char*>(data), size);
  cli::NrrdHeader header;
  std::string error;
  if (!cli::ParseNrrdHeader(start, &header, &error)) {
    if (error.empty()) std::abort();  // every refusal says why
    return 0;
  }
  for (const int64_t axis : header.sizes)
    if (axis < 1 || axis > 32767) std::abort();
  if (header.dataOffset > start.size()) std::abort();
  return 0;
}
