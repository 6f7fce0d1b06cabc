/*
 * Screens the start of a NIfTI header held in memory and reports the facts its reader needs.
 * ScreenNiftiHeader settles byte order and version from the size field first, since the later
 * offsets and field widths depend on them, then checks magic, dimensions, datatype, data offset,
 * file length and extensions, stopping at the first failure with a reason. The facts are filled in
 * along the way, so they count only when the result is true.
 */
#include "formats/nifti_header.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "formats/raster.h"

namespace cli {
namespace {

// Reads a field of the header in the file's byte order.
class HeaderBytes {
 public:
  HeaderBytes(const std::vector<uint8_t>& bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}
  // The offset is not checked here: the caller must make sure that offset + sizeof(T) lies within
  // the vector. Copying through raw bytes allows for unaligned fields.
  template <typename T>
  T At(size_t offset) const {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, bytes_.data() + offset, sizeof(T));
    if (swapped_)
      for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(raw[i], raw[sizeof(T) - 1 - i]);
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  bool swapped_;
};

struct TypeRow {
  int code;
  int bytes;
  const char* name;
  bool scalar;  // read by the host
};

// Types the host does not read are listed too, so that a refusal can name them instead of giving a
// bare code.
constexpr TypeRow kTypes[] = {
    {2, 1, "uint8", true},           {4, 2, "int16", true},         {8, 4, "int32", true},
    {16, 4, "float32", true},        {64, 8, "float64", true},      {256, 1, "int8", true},
    {512, 2, "uint16", true},        {768, 4, "uint32", true},      {1024, 8, "int64", true},
    {1280, 8, "uint64", true},       {1, 0, "binary", false},       {32, 8, "complex64", false},
    {128, 3, "rgb24", false},        {1536, 16, "float128", false}, {1792, 16, "complex128", false},
    {2048, 32, "complex256", false}, {2304, 4, "rgba32", false},
};

const TypeRow* TypeOf(int code) {
  for (const TypeRow& row : kTypes)
    if (row.code == code) return &row;
  return nullptr;
}

int32_t RawInt(const std::vector<uint8_t>& bytes) {
  int32_t value;
  std::memcpy(&value, bytes.data(), 4);
  return value;
}

int32_t Swapped(int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  return static_cast<int32_t>((u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24));
}

// The extensions after the header of a single file: each a size (a multiple of 16, at
// least 16) and a code, all within the space before the data.
bool CheckExtensions(const HeaderBytes& header, const std::vector<uint8_t>& lead, size_t end, int64_t voxOffset,
                     std::string* why) {
  // A missing extender, or one whose first byte is 0, means no extensions.
  if (lead.size() < end + 4 || lead[end] == 0) return true;
  // After a 348-byte header the first extension starts at 352; one of 32 bytes moves on to 384,
  // and a data offset of 384 ends the walk there.
  size_t at = end + 4;
  while (static_cast<int64_t>(at) < voxOffset) {
    // Only the 8 bytes of size and code must be in `lead`; an extension's body may reach beyond
    // it.
    if (at + 8 > lead.size()) {
      *why = "a NIfTI extension runs past the bytes the host reads of the header";
      return false;
    }
    const auto size = header.At<int32_t>(at);
    // The lower bound also keeps the loop moving: a size of 0 would never advance `at`.
    if (size < 16 || size % 16 != 0 || static_cast<int64_t>(at) + size > voxOffset) {
      *why = "a NIfTI extension of " + std::to_string(size) +
             " bytes (each is a multiple of 16 bytes and ends before the data)";
      return false;
    }
    at += static_cast<size_t>(size);
  }
  return true;
}

}  // namespace

std::string NiftiTypeName(int datatype) {
  const TypeRow* row = TypeOf(datatype);
  return row != nullptr ? row->name : "";
}

bool ScreenNiftiHeader(const std::vector<uint8_t>& lead, int64_t dataBytes, bool singleFile, NiftiHeaderFacts* facts,
                       std::string* why) {
  if (lead.size() < 348) {
    *why = "a NIfTI header of " + std::to_string(lead.size()) + " bytes (it has 348 or 540)";
    return false;
  }
  const int32_t first = RawInt(lead);
  // 348 is 0x0000015C, so a header in the other byte order reads as 0x5C010000 here.
  const bool swapped = first == Swapped(348) || first == Swapped(540);
  const int32_t headerSize = swapped ? Swapped(first) : first;
  if (headerSize != 348 && headerSize != 540) {
    *why = "not a NIfTI header (its size field says " + std::to_string(first) + ", not 348 or 540)";
    return false;
  }
  const HeaderBytes header(lead, swapped);
  const int version = headerSize == 348 ? 1 : 2;
  if (version == 2 && lead.size() < 540) {
    *why = "a NIfTI-2 header cut short at " + std::to_string(lead.size()) + " bytes";
    return false;
  }
  const char* magic = reinterpret_cast<const char*>(lead.data() + (version == 1 ? 344 : 4));
  const char* expected = version == 1 ? (singleFile ? "n+1" : "ni1") : (singleFile ? "n+2" : "ni2");
  // Four bytes are compared, so the terminating zero must match too.
  if (std::memcmp(magic, expected, 4) != 0) {
    *why = std::string("a NIfTI-") + std::to_string(version) + " header without its magic '" + expected + "'";
    return false;
  }
  int64_t dims[8];
  // dims[0] is the number of dimensions. As an example, dims[3] is a 16-bit value at byte 46 in
  // version 1 and a 64-bit one at byte 40 in version 2.
  for (int i = 0; i < 8; ++i)
    dims[i] = version == 1 ? header.At<int16_t>(40 + 2 * static_cast<size_t>(i))
                           : header.At<int64_t>(16 + 8 * static_cast<size_t>(i));
  facts->version = version;
  facts->datatype = version == 1 ? header.At<int16_t>(70) : header.At<int16_t>(12);
  const double offset = version == 1 ? header.At<float>(108) : static_cast<double>(header.At<int64_t>(168));
  if (dims[0] < 1 || dims[0] > 7) {
    *why = "a NIfTI header of " + std::to_string(dims[0]) + " dimensions (1 to 7)";
    return false;
  }
  int64_t voxels = 1;
  for (int i = 1; i <= 7; ++i) {
    // Entries past the stated number of dimensions count as 1, whatever the header holds there.
    const int64_t size = i <= dims[0] ? dims[i] : 1;
    if (size < 1 || size > kLargestSide) {
      *why = "a NIfTI header whose dimension " + std::to_string(i) + " is " + std::to_string(size) + " (each is 1 to " +
             std::to_string(kLargestSide) + ")";
      return false;
    }
    facts->sizes[i - 1] = size;
    voxels *= size;
    if (voxels > kLargestSampleCount) {
      *why = "a NIfTI volume of more than " + std::to_string(kLargestSampleCount) + " voxels";
      return false;
    }
  }
  for (int i = 4; i < 7; ++i)
    if (facts->sizes[i] != 1) {
      *why =
          "a NIfTI volume of " + std::to_string(dims[0]) + " dimensions (3-D volumes and 4-D series of them are read)";
      return false;
    }
  const TypeRow* type = TypeOf(facts->datatype);
  if (type == nullptr || !type->scalar) {
    *why = "NIfTI voxels of datatype " + (type != nullptr ? std::string(type->name) : std::to_string(facts->datatype)) +
           " (the integer and floating-point scalar types are read)";
    return false;
  }
  facts->bytesPerVoxel = type->bytes;
  facts->voxels = voxels;
  // In a single file the header and the 4-byte extender come first, giving 352 for version 1 and
  // 544 for version 2.
  const int64_t smallest = singleFile ? headerSize + 4 : 0;
  // Tested as a double before the conversion below: version 1 stores a float, which may be NaN,
  // infinite or fractional, and converting an out-of-range value to int64_t is undefined.
  if (!std::isfinite(offset) || offset < static_cast<double>(smallest) || offset > 1e15 ||
      offset != std::floor(offset)) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", offset);
    *why = std::string("a NIfTI data offset of ") + text + " (a whole number of at least " + std::to_string(smallest) +
           ")";
    return false;
  }
  facts->voxOffset = static_cast<int64_t>(offset);
  const int64_t needed = facts->voxOffset + voxels * type->bytes;
  // 64 x 64 x 32 int16 voxels at offset 352 need 352 + 131072 * 2 = 262496 bytes. A longer file
  // passes, and a dataBytes of -1 skips the test.
  if (dataBytes >= 0 && dataBytes < needed) {
    *why = "a NIfTI file of " + std::to_string(dataBytes) + " bytes, whose header promises " + std::to_string(needed);
    return false;
  }
  return !singleFile || CheckExtensions(header, lead, static_cast<size_t>(headerSize), facts->voxOffset, why);
}

}  // namespace cli
