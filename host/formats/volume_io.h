// 16-bit volumes on disk: NRRD files with raw encoding (attached data, short or ushort,
// either byte order) and headerless raw files whose sizes the user gives. Everything in
// a file is outside input: every field that shapes the data is checked, the data length
// must match the sizes exactly, and nothing is allocated before the file is known to
// hold that much.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

enum class VoxelType { Signed16, Unsigned16 };

struct Volume {
  int64_t sizes[3] = {1, 1, 1};
  double spacings[3] = {1.0, 1.0, 1.0};  // NaN where the file says "nan"
  VoxelType type = VoxelType::Signed16;
  std::string content;             // the NRRD "content" field
  std::vector<uint16_t> samples;   // x fastest, as 16-bit patterns
};

// What an NRRD header says about its data.
struct NrrdHeader {
  int64_t sizes[3] = {0, 0, 0};
  double spacings[3] = {1.0, 1.0, 1.0};
  VoxelType type = VoxelType::Signed16;
  bool bigEndian = false;
  std::string content;
  size_t dataOffset = 0;  // bytes from the start of the file to the data
};

// Largest header the reader looks at.
constexpr size_t kNrrdHeaderLimit = 65536;

// Parses the start of a file (at most kNrrdHeaderLimit bytes of it). False with a
// message such as "unsupported encoding 'gzip' (only raw)" when the header is not one
// this reader takes.
bool ParseNrrdHeader(const std::string& start, NrrdHeader* header, std::string* error);

// Reads an NRRD file's header and checks that the data that follows is as long as its
// sizes say, reading none of the data; messages name the file.
bool ReadNrrdHeader(const std::string& path, NrrdHeader* header, std::string* error);
// Reads a whole NRRD file; messages name the file.
bool ReadNrrd(const std::string& path, Volume* volume, std::string* error);
// Reads a raw little-endian file of the given sizes and type.
bool ReadRaw(const std::string& path, const int64_t sizes[3], VoxelType type, Volume* volume, std::string* error);

bool WriteNrrd(const std::string& path, const Volume& volume, std::string* error);
bool WriteRaw(const std::string& path, const Volume& volume, std::string* error);

// "64 x 64 x 32", for messages.
std::string DescribeSizes(const int64_t sizes[3]);

// Whether a file starts with the NRRD magic.
bool LooksLikeNrrd(const std::string& path);

// A header field's value split at white space.
std::vector<std::string> HeaderWords(const std::string& text);

}  // namespace cli
