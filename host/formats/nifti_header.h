// The first bytes of a NIfTI-1 or NIfTI-2 file, checked by the host before the NIfTI
// library reads it: a header whose sizes, type, offset or extensions do not hold together
// is refused here, so that the library never allocates what a hostile header asks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

// The header as far as the host uses it.
struct NiftiHeaderFacts {
  int version = 1;        // 1 or 2
  int64_t sizes[7] = {};  // x, y, z, t, then dimensions 5 to 7 (1 where absent)
  int datatype = 0;       // the NIfTI datatype code
  int bytesPerVoxel = 0;
  int64_t voxOffset = 0;  // where the data begins in its file
  int64_t voxels = 0;     // in all volumes
};

// The bytes the host reads of a header file: a NIfTI-2 header, its extender, and room
// for the extensions' own headers.
constexpr size_t kNiftiLeadBytes = 65536;

// The datatype's name ("int16", "complex64") for messages; empty for an unknown code.
std::string NiftiTypeName(int datatype);

// Checks `lead` (the header file's first bytes, all of them when shorter than
// kNiftiLeadBytes). `dataBytes` is the length of the file that holds the data (the .nii
// itself or the .img), or -1 when it is compressed and cannot be known before reading.
// `singleFile` says the data follows the header in the same file. False with a reason
// such as "a NIfTI header of 2000000 x 2000000 voxels".
bool ScreenNiftiHeader(const std::vector<uint8_t>& lead, int64_t dataBytes, bool singleFile, NiftiHeaderFacts* facts,
                       std::string* why);

}  // namespace cli
