// The host's screening of NIfTI headers on arbitrary file starts, with the data file's
// length taken from the input's first bytes. A header it takes must describe a volume the
// reader can size: sides of 1 ... 32767, no more voxels than the host takes, and data that
// fits in the file when its length is known.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/nifti_header.h"
#include "formats/raster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9 || size > cli::kNiftiLeadBytes + 9) return 0;
  int64_t dataBytes;
  std::memcpy(&dataBytes, data, sizeof dataBytes);
  const bool single = (data[8] & 1) != 0;
  const std::vector<uint8_t> lead(data + 9, data + size);
  cli::NiftiHeaderFacts facts;
  std::string why;
  if (!cli::ScreenNiftiHeader(lead, dataBytes, single, &facts, &why)) {
    if (why.empty()) std::abort();  // every refusal says why
    return 0;
  }
  int64_t voxels = 1;
  for (const int64_t side : facts.sizes) {
    if (side < 1 || side > cli::kLargestSide) std::abort();
    voxels *= side;
  }
  if (voxels != facts.voxels || voxels > cli::kLargestSampleCount || facts.bytesPerVoxel < 1) std::abort();
  if (dataBytes >= 0 && facts.voxOffset + voxels * facts.bytesPerVoxel > dataBytes) std::abort();
  return 0;
}
