/*
 * Loads 16-bit volumes from disk and stores them back. A header is split into lines, the lines are
 * gathered into a field map, and the map is interpreted only once it is complete, so fields may
 * come in any order. Both readers then compare the byte count with the sizes before ReadSamples
 * allocates and fills the voxels. Both writers share one path that puts out a header, empty for
 * raw files, followed by little-endian samples. Helpers return false and leave a message, to which
 * the functions that know the file add its path.
 */
#include "formats/volume_io.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "files/result_file.h"
#include "formats/raster.h"

namespace cli {
namespace {

// Voxels the host takes at most: the largest grid a transform works on.
constexpr int64_t kLargestVoxelCount = int64_t{1} << 29;

// Strips blanks and tabs only. Text made of nothing else gives an empty string, which ParseReal
// then refuses.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The whole text must be one decimal number, so "64x" fails because parsing stops before its end.
// Eighteen characters hold at most 999999999999999999, which fits in 64 bits. The value is written
// only on success.
bool ParseInteger(const std::string& text, int64_t* value) {
  if (text.empty() || text.size() > 18) return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  *value = parsed;
  return true;
}

// NaN passes only in the three spellings tested here; others reach strtod and fail the finite
// check, as "inf" does. A caller that can't use NaN must test for it. On failure the value may
// already be overwritten.
bool ParseReal(const std::string& text, double* value) {
  if (text == "nan" || text == "NaN" || text == "NAN") {
    *value = std::nan("");
    return true;
  }
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(*value);
}

// Matches whole names with exact case and leaves the type untouched when nothing fits.
bool ParseType(const std::string& name, VoxelType* type) {
  static const char* const kSigned[] = {"short", "short int", "signed short", "signed short int", "int16", "int16_t"};
  static const char* const kUnsigned[] = {"ushort", "unsigned short", "unsigned short int", "uint16", "uint16_t"};
  for (const char* alias : kSigned) {
    if (name == alias) {
      *type = VoxelType::Signed16;
      return true;
    }
  }
  for (const char* alias : kUnsigned) {
    if (name == alias) {
      *type = VoxelType::Unsigned16;
      return true;
    }
  }
  return false;
}

// The canonical spelling of the fields this reader uses; others are not looked at.
std::string CanonicalField(const std::string& key) {
  static const std::map<std::string, std::string> kAliases = {
      {"datafile", "data file"}, {"byteskip", "byte skip"}, {"lineskip", "line skip"}};
  const auto alias = kAliases.find(key);
  return alias == kAliases.end() ? key : alias->second;
}

// The words of a per-axis field, which must be one for each of the three axes.
bool AxisWords(const std::string& value, const char* field, const char* noun, std::vector<std::string>* words,
               std::string* error) {
  *words = HeaderWords(value);
  if (words->size() == 3) return true;
  *error = std::string("'") + field + "' has " + std::to_string(words->size()) + " " + noun + ", not 3";
  return false;
}

// Accepts each side from 1 up to kLargestSide, so zero and negative sides never reach the voxel
// product in CheckDataLength. Sides before a bad one are already stored when this fails.
bool ParseSizes(const std::string& value, int64_t sizes[3], std::string* error) {
  std::vector<std::string> words;
  if (!AxisWords(value, "sizes", "entries", &words, error)) return false;
  for (int axis = 0; axis < 3; ++axis) {
    if (!ParseInteger(words[axis], &sizes[axis]) || sizes[axis] < 1 || sizes[axis] > kLargestSide) {
      *error = "size '" + words[axis] + "' is not a whole number from 1 to " + std::to_string(kLargestSide);
      return false;
    }
  }
  return true;
}

bool ParseSpacings(const std::string& value, double spacings[3], std::string* error) {
  std::vector<std::string> words;
  if (!AxisWords(value, "spacings", "entries", &words, error)) return false;
  for (int axis = 0; axis < 3; ++axis) {
    // A NaN spacing gets through because comparing NaN with zero is false. That is intended: "nan"
    // marks an unknown spacing and is kept as such.
    if (!ParseReal(words[axis], &spacings[axis]) || spacings[axis] <= 0.0) {
      *error = "spacing '" + words[axis] + "' is not a positive number or nan";
      return false;
    }
  }
  return true;
}

// "(1,0,0) (0,1,0) (0,0,2.5)": the spacing of each axis is the length of its vector.
bool ParseSpaceDirections(const std::string& value, double spacings[3], std::string* error) {
  std::vector<std::string> words;
  if (!AxisWords(value, "space directions", "vectors", &words, error)) return false;
  for (int axis = 0; axis < 3; ++axis) {
    const std::string& word = words[axis];
    if (word.size() < 2 || word.front() != '(' || word.back() != ')') {
      *error = "space direction '" + word + "' is not a vector";
      return false;
    }
    // Sums the squares of the components, then takes the root: "(3,4,0)" gives 9 + 16 + 0 = 25, so
    // a spacing of 5. The number of components isn't fixed, but there must be at least one.
    double squares = 0.0;
    std::istringstream components(word.substr(1, word.size() - 2));
    std::string component;
    int count = 0;
    while (std::getline(components, component, ',')) {
      double x = 0.0;
      // ParseReal lets "nan" through, so it is ruled out here; a length can't be formed from it.
      if (!ParseReal(Trim(component), &x) || std::isnan(x)) {
        *error = "space direction '" + word + "' has a component that is not a number";
        return false;
      }
      squares += x * x;
      ++count;
    }
    // Catches "()", a zero vector, and components so large that their squares overflow to
    // infinity, such as 1e200.
    if (count < 1 || squares <= 0.0 || !std::isfinite(squares)) {
      *error = "space direction '" + word + "' has no length";
      return false;
    }
    spacings[axis] = std::sqrt(squares);
  }
  return true;
}

// Checks the fields that shape the data, and takes the values out of them.
bool InterpretFields(const std::map<std::string, std::string>& fields, NrrdHeader* header, std::string* error) {
  // Looks a field up by its canonical name; null means the header doesn't have it.
  auto field = [&](const char* name) -> const std::string* {
    const auto found = fields.find(name);
    return found == fields.end() ? nullptr : &found->second;
  };
  // Runs first because the code below dereferences these four lookups without testing them again.
  for (const char* required : {"type", "dimension", "sizes", "encoding"}) {
    if (field(required) == nullptr) {
      *error = "no '" + std::string(required) + "' field";
      return false;
    }
  }
  if (field("data file") != nullptr) {
    *error = "detached data ('data file') is not read; attach the data to the header";
    return false;
  }
  if (!ParseType(*field("type"), &header->type)) {
    *error = "unsupported type '" + *field("type") + "' (only 16-bit short or ushort)";
    return false;
  }
  if (*field("dimension") != "3") {
    *error = "dimension " + *field("dimension") + " (only 3-dimensional volumes)";
    return false;
  }
  if (!ParseSizes(*field("sizes"), header->sizes, error)) return false;
  if (*field("encoding") != "raw") {
    *error = "unsupported encoding '" + *field("encoding") + "' (only raw)";
    return false;
  }
  // Asked for separately from the required fields so that its message can say why 16-bit data
  // needs a byte order.
  const std::string* endian = field("endian");
  if (endian == nullptr || (*endian != "little" && *endian != "big")) {
    *error = endian == nullptr ? "no 'endian' field (16-bit data needs one)"
                               : "endian '" + *endian + "' is neither little nor big";
    return false;
  }
  header->bigEndian = *endian == "big";
  // A skip of "0" changes nothing and is accepted. Any other value would move the data away from
  // dataOffset, where ReadSamples starts.
  for (const char* skip : {"byte skip", "line skip"}) {
    if (field(skip) != nullptr && *field(skip) != "0") {
      *error = "unsupported " + std::string(skip) + " " + *field(skip) + " (the data must follow the header)";
      return false;
    }
  }
  // If both fields are present, "spacings" wins and "space directions" isn't examined. With
  // neither, the 1.0 defaults of NrrdHeader remain.
  if (field("spacings") != nullptr) return ParseSpacings(*field("spacings"), header->spacings, error);
  if (field("space directions") != nullptr)
    return ParseSpaceDirections(*field("space directions"), header->spacings, error);
  return true;
}

// One header line: a field "key: value", a key/value pair "key:=value" (skipped) or a
// comment. False for anything else.
bool TakeLine(const std::string& line, std::map<std::string, std::string>* fields, NrrdHeader* header,
              std::string* error) {
  // Expects a line that isn't empty; ParseNrrdHeader stops at the blank line before calling this.
  if (line[0] == '#') return true;
  const size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= line.size()) {
    *error = "header line '" + line.substr(0, 60) + "' is neither a field nor a comment";
    return false;
  }
  // A key/value pair has '=' right after the first colon. It isn't stored, so repeated pairs
  // aren't counted as duplicates.
  if (line[colon + 1] == '=') return true;
  if (line[colon + 1] != ' ') {
    *error = "header line '" + line.substr(0, 60) + "' lacks the blank after its colon";
    return false;
  }
  const std::string key = CanonicalField(line.substr(0, colon));
  // The value begins after the colon and its blank: in "sizes: 64 64 32" the colon is at 5 and the
  // value starts at 7.
  const std::string value = Trim(line.substr(colon + 2));
  // Keys are canonical by now, so "datafile" and "data file" in one header count as the same field
  // given twice.
  if (!fields->emplace(key, value).second) {
    *error = "field '" + key + "' appears twice";
    return false;
  }
  if (key == "content") header->content = value;
  return true;
}

// The shift left works on a wider int, and the cast drops the excess: 0x1234 gives 0x12 | 0x123400
// = 0x123412, cut to 0x3412.
uint16_t Swapped(uint16_t value) { return static_cast<uint16_t>((value >> 8) | (value << 8)); }

// Reads the voxels in pieces straight into the samples, so that reading needs no second
// copy of the data.
bool ReadSamples(const std::string& path, size_t offset, int64_t count, bool bigEndian, Volume* volume,
                 std::string* error) {
  // Allocates the full count at once, so callers run CheckDataLength first.
  volume->samples.assign(static_cast<size_t>(count), 0);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = path + ": cannot open (" + std::strerror(errno) + ")";
    return false;
  }
  bool complete = std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
  std::vector<unsigned char> bytes(size_t{1} << 16);
  // The buffer holds 65536 bytes, or 32768 samples; the last piece may be smaller. A short read
  // clears "complete", which ends both loops and still lets the file be closed below.
  for (size_t done = 0; complete && done < volume->samples.size();) {
    const size_t piece = std::min(bytes.size() / 2, volume->samples.size() - done);
    complete = std::fread(bytes.data(), 2, piece, file) == piece;
    for (size_t i = 0; complete && i < piece; ++i) {
      // Builds the value from bytes instead of copying it, so the machine's own byte order doesn't
      // matter. Bytes 12 34 (hex) give 0x3412, which a big-endian file needs swapped to 0x1234.
      const uint16_t little = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      volume->samples[done + i] = bigEndian ? Swapped(little) : little;
    }
    done += piece;
  }
  std::fclose(file);
  if (!complete) {
    *error = path + ": cannot read the voxel data";
    return false;
  }
  return true;
}

// Whether the data bytes the file holds are exactly what the sizes call for.
bool CheckDataLength(const std::string& path, const int64_t sizes[3], int64_t available, std::string* error) {
  const int64_t voxels = sizes[0] * sizes[1] * sizes[2];
  const std::string shape = DescribeSizes(sizes);
  if (voxels > kLargestVoxelCount) {
    *error = path + ": " + shape + " voxels are more than the " + std::to_string(kLargestVoxelCount) + " taken";
    return false;
  }
  // The match must be exact, so trailing bytes are refused as well as missing ones. For 64 x 64 x
  // 32 there are 131072 voxels, hence 262144 bytes.
  if (available != voxels * 2) {
    *error = path + ": " + std::to_string(available) + " bytes of data, but " + shape + " 16-bit voxels need " +
             std::to_string(voxels * 2);
    return false;
  }
  return true;
}

// Returns -1 on failure, with the message already naming the file. Directories are sorted out
// first because what file_size does with one depends on the platform.
int64_t FileSize(const std::string& path, std::string* error) {
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) {
    *error = path + ": cannot open (a directory)";
    return -1;
  }
  const auto size = std::filesystem::file_size(path, code);
  if (code) {
    *error = path + ": cannot open (" + code.message() + ")";
    return -1;
  }
  return static_cast<int64_t>(size);
}

// The samples little-endian, a piece at a time.
bool WriteSamples(ResultWriter& writer, const Volume& volume, std::string* error) {
  std::vector<unsigned char> bytes(size_t{1} << 16);
  for (size_t done = 0; done < volume.samples.size();) {
    const size_t piece = std::min(bytes.size() / 2, volume.samples.size() - done);
    for (size_t i = 0; i < piece; ++i) {
      // Low byte first, whatever the machine's order. Signed voxels need no special case, as
      // samples are bit patterns: -2 is held as 0xFFFE and written FE FF.
      bytes[2 * i] = static_cast<unsigned char>(volume.samples[done + i] & 0xFF);
      bytes[2 * i + 1] = static_cast<unsigned char>(volume.samples[done + i] >> 8);
    }
    if (!writer.Write(bytes.data(), 2 * piece, error)) return false;
    done += piece;
  }
  return true;
}

// Written through a partial file, so that a failed write leaves an existing file whole;
// a stream target gets the bytes directly.
bool WriteFile(const std::string& path, const std::string& header, const Volume& volume, std::string* error) {
  ResultWriter writer;
  // The chain stops at the first failure, so Commit is reached only after the header and all
  // samples have been written.
  const bool written = writer.Open(path, error) && writer.Write(header.data(), header.size(), error) &&
                       WriteSamples(writer, volume, error) && writer.Commit(error);
  if (!written) *error = path + ": " + *error;
  return written;
}

// Seventeen digits give back the same double when read.
std::string FormatSpacing(double spacing) {
  // Spelled out because printf may render NaN as "-nan" or similar, which ParseReal wouldn't take
  // back.
  if (std::isnan(spacing)) return "nan";
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", spacing);
  return text;
}

}  // namespace

std::string DescribeSizes(const int64_t sizes[3]) {
  return std::to_string(sizes[0]) + " x " + std::to_string(sizes[1]) + " x " + std::to_string(sizes[2]);
}

bool ParseNrrdHeader(const std::string& start, NrrdHeader* header, std::string* error) {
  *header = NrrdHeader();
  const size_t firstEnd = start.find('\n');
  std::string magic = start.substr(0, firstEnd);
  if (!magic.empty() && magic.back() == '\r') magic.pop_back();
  // The length test comes before magic[7] is read. Exactly "NRRD0001" to "NRRD0005" pass, with a
  // carriage return before the newline already removed.
  if (firstEnd == std::string::npos || magic.size() != 8 || magic.compare(0, 7, "NRRD000") != 0 || magic[7] < '1' || magic[7] > '5') {
    *error = "not an NRRD file (no NRRD0001 ... NRRD0005 magic line)";
    return false;
  }
  std::map<std::string, std::string> fields;
  size_t position = firstEnd + 1;
  while (true) {
    const size_t end = start.find('\n', position);
    // A header with detached data may end with its file, without a blank line, so that case gets
    // the message that explains the real obstacle.
    if (end == std::string::npos) {
      *error = fields.count("data file") != 0 ? "detached data ('data file') is not read; attach the data to the header"
                                              : "the header has no end (no blank line before the data)";
      return false;
    }
    std::string line = start.substr(position, end - position);
    position = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    if (!TakeLine(line, &fields, header, error)) return false;
  }
  // Position is now just past the blank line's newline, which is the first data byte.
  header->dataOffset = position;
  return InterpretFields(fields, header, error);
}

// Tests four bytes and not the version, so a match may still be refused by ParseNrrdHeader. A file
// that is too short or can't be opened counts as no match.
bool LooksLikeNrrd(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char magic[4] = {};
  const bool nrrd = std::fread(magic, 1, 4, file) == 4 && std::memcmp(magic, "NRRD", 4) == 0;
  std::fclose(file);
  return nrrd;
}

bool ReadNrrdHeader(const std::string& path, NrrdHeader* header, std::string* error) {
  const int64_t fileSize = FileSize(path, error);
  if (fileSize < 0) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = path + ": cannot open (" + std::strerror(errno) + ")";
    return false;
  }
  // Reads no more than the header limit, so the blank line must fall within the first 65536 bytes
  // however large the file is.
  std::string start(static_cast<size_t>(std::min<int64_t>(fileSize, kNrrdHeaderLimit)), '\0');
  const size_t got = std::fread(&start[0], 1, start.size(), file);
  std::fclose(file);
  start.resize(got);
  if (!ParseNrrdHeader(start, header, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return CheckDataLength(path, header->sizes, fileSize - static_cast<int64_t>(header->dataOffset), error);
}

bool ReadNrrd(const std::string& path, Volume* volume, std::string* error) {
  *volume = Volume();
  NrrdHeader header;
  if (!ReadNrrdHeader(path, &header, error)) return false;
  volume->type = header.type;
  volume->content = header.content;
  for (int axis = 0; axis < 3; ++axis) {
    volume->sizes[axis] = header.sizes[axis];
    volume->spacings[axis] = header.spacings[axis];
  }
  return ReadSamples(path, header.dataOffset, header.sizes[0] * header.sizes[1] * header.sizes[2], header.bigEndian,
                     volume, error);
}

bool ReadRaw(const std::string& path, const int64_t sizes[3], VoxelType type, Volume* volume, std::string* error) {
  const int64_t fileSize = FileSize(path, error);
  // The volume is reset only after the length check, so a file of the wrong length leaves the
  // caller's volume as it was. Spacings then keep their 1.0 defaults.
  if (fileSize < 0 || !CheckDataLength(path, sizes, fileSize, error)) return false;
  *volume = Volume();
  volume->type = type;
  for (int axis = 0; axis < 3; ++axis) volume->sizes[axis] = sizes[axis];
  return ReadSamples(path, 0, sizes[0] * sizes[1] * sizes[2], false, volume, error);
}

// The sizes must multiply to the number of samples; nothing here compares them, and ReadNrrd would
// refuse the resulting file.
bool WriteNrrd(const std::string& path, const Volume& volume, std::string* error) {
  std::string header = "NRRD0004\n# written by vexlar\n";
  std::string content = volume.content;
  // A line break inside the content would split the field, and two in a row would end the header
  // early.
  for (char& c : content)
    if (c == '\n' || c == '\r') c = ' ';
  if (!content.empty()) header += "content: " + content + "\n";
  header += volume.type == VoxelType::Signed16 ? "type: short\n" : "type: ushort\n";
  header += "dimension: 3\nsizes: " + std::to_string(volume.sizes[0]) + " " + std::to_string(volume.sizes[1]) + " " +
            std::to_string(volume.sizes[2]) + "\n";
  header += "spacings: " + FormatSpacing(volume.spacings[0]) + " " + FormatSpacing(volume.spacings[1]) + " " +
            FormatSpacing(volume.spacings[2]) + "\n";
  // "little" must agree with the byte order of WriteSamples, and the second newline makes the
  // blank line that ends the header.
  header += "encoding: raw\nendian: little\n\n";
  return WriteFile(path, header, volume, error);
}

bool WriteRaw(const std::string& path, const Volume& volume, std::string* error) {
  return WriteFile(path, "", volume, error);
}

// Runs of white space count as one separator, so empty text gives no words, which AxisWords
// reports as 0.
std::vector<std::string> HeaderWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream stream(text);
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}

}  // namespace cli
