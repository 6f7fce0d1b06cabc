/*
 * Moves NRRD volumes between files and float samples through teem, keeping one Nrrd alive from
 * reading to writing. ReadHeader has to come first: it screens the file and stores the type, sizes
 * and paths. Read then lets teem load the data, compares it with those stored values and converts
 * it to floats. Write converts the samples back into the same Nrrd's buffer, so the fields teem
 * read go out with the result, either as one file or as a detached header with its data file.
 */
#include "formats/nrrd_teem_io.h"

#include <teem/nrrd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "files/file_bytes.h"
#include "files/result_file.h"
#include "formats/nrrd_screen.h"
#include "formats/raster.h"
#include "formats/rounding.h"
#include "formats/single_precision.h"

namespace cli {
namespace {

// Calls `action` with a value of the C++ type of a teem scalar type; false for a type
// the host does not take (64-bit integers, blocks).
template <typename Action>
bool WithSampleType(int type, Action&& action) {
  // The argument carries only a type: callers take decltype of it and ignore its value.
  // CheckHeader passes an empty action to ask whether a type is taken at all.
  switch (type) {
    case nrrdTypeChar: action(int8_t{}); return true;
    case nrrdTypeUChar: action(uint8_t{}); return true;
    case nrrdTypeShort: action(int16_t{}); return true;
    case nrrdTypeUShort: action(uint16_t{}); return true;
    case nrrdTypeInt: action(int32_t{}); return true;
    case nrrdTypeUInt: action(uint32_t{}); return true;
    case nrrdTypeFloat: action(float{}); return true;
    case nrrdTypeDouble: action(double{}); return true;
    default: return false;
  }
}

// Converts a result to the file's type; integer types go through RoundIntoRange first. The integer
// types taken here have at most 32 bits, so their limits are exact as doubles.
template <typename T>
T StoredSample(double value) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(value);
  } else {
    using Limits = std::numeric_limits<T>;
    return static_cast<T>(RoundIntoRange(value, static_cast<double>(Limits::lowest()), static_cast<double>(Limits::max())));
  }
}

// The innermost line of teem's error report, without its "[nrrd] function:" prefix.
std::string TeemError() {
  // Fetching the report also clears it in teem, so a failure's text can be had once. The string is
  // allocated for the caller, who must free it.
  char* text = biffGetDone(NRRD);
  std::string all = text != nullptr ? text : "";
  std::free(text);
  while (!all.empty() && all.back() == '\n') all.pop_back();
  // teem lists the outermost function first, so the last line is the cause. From "[nrrd] a:
  // failed" followed by "[nrrd] b: bad size" this leaves "bad size".
  std::string line = all.substr(all.find_last_of('\n') == std::string::npos ? 0 : all.find_last_of('\n') + 1);
  const size_t colon = line.find(": ");
  if (line.rfind("[", 0) == 0 && colon != std::string::npos) line = line.substr(colon + 2);
  return line;
}

// teem's I/O state, freed once, here, whatever teem did with it.
struct IoState {
  // The state also owns the strings put into it, such as path and base, which is why they are
  // given to it as airStrdup copies.
  NrrdIoState* nio = nrrdIoStateNew();
  IoState() = default;
  IoState(const IoState&) = delete;
  IoState& operator=(const IoState&) = delete;
  ~IoState() { nrrdIoStateNix(nio); }
};

// An unknown name gives teem's unknown value; the comparison on both sides keeps the array index
// within the real encodings. Null means no such encoding.
const NrrdEncoding* EncodingNamed(const std::string& name) {
  const int value = airEnumVal(nrrdEncodingType, name.c_str());
  return value > nrrdEncodingTypeUnknown && value < nrrdEncodingTypeLast ? nrrdEncodingArray[value] : nullptr;
}

// The screened header's type, encoding and sizes, checked before teem reads anything.
bool CheckHeader(const ScreenedNrrd& header, int* type, const NrrdEncoding** encoding, std::string* why) {
  *type = airEnumVal(nrrdType, header.type.c_str());
  if (*type == nrrdTypeUnknown) {
    *why = "field 'type': '" + header.type + "' is not an NRRD type";
    return false;
  }
  if (!WithSampleType(*type, [](auto) {})) {
    *why = std::string("unsupported NRRD type ") + airEnumStr(nrrdType, *type) +
           " (char, uchar, short, ushort, int, uint, float and double are read)";
    return false;
  }
  *encoding = EncodingNamed(header.encoding);
  // teem can know an encoding by name and still lack it, for example gzip when built without zlib;
  // available() tells the two apart.
  if (*encoding == nullptr || !(*encoding)->available()) {
    *why = "field 'encoding': '" + header.encoding + "' is not an encoding this build reads";
    return false;
  }
  Raster shape;
  shape.width = header.sizes[0];
  shape.height = header.sizes[1];
  shape.depth = header.sizes[2];
  const int64_t volumes = header.sizes[3];
  if (!CheckRasterShape(shape, why)) {
    *why = "volume too large (" + *why + ")";
    return false;
  }
  // The raster check covers a single volume, so the series is bounded here. The number of volumes
  // is tested first, which limits the factor before the multiplication.
  if (volumes > kLargestSide || static_cast<int64_t>(shape.PlaneSize()) * volumes > kLargestSampleCount) {
    *why = "volume too large (" + std::to_string(volumes) + " volumes of " + std::to_string(shape.PlaneSize()) +
           " samples)";
    return false;
  }
  return true;
}

// What teem read agrees with what was screened.
bool SameAsScreened(const Nrrd* nrrd, const int64_t sizes[4], int type) {
  // The dimension is bounded before the loop because `sizes` has four entries.
  if (nrrd->type != type || nrrd->data == nullptr || nrrd->dim < 1 || nrrd->dim > 4) return false;
  for (unsigned axis = 0; axis < nrrd->dim; ++axis)
    if (static_cast<int64_t>(nrrd->axis[axis].size) != sizes[axis]) return false;
  return true;
}

// The axis's spacing, from `spacings` or `space directions`; 1 (and `known` false) when
// the header gives none.
float AxisScale(const Nrrd* nrrd, unsigned axis, bool* known) {
  double spacing = 1.0;
  double direction[NRRD_SPACE_DIM_MAX];
  // For a space direction teem gives the vector's length: (0,3,4) yields 5. A spacing that is NaN,
  // infinite, zero or negative counts as not known.
  const int status = nrrdSpacingCalculate(nrrd, axis, &spacing, direction);
  *known = (status == nrrdSpacingStatusScalarNoSpace || status == nrrdSpacingStatusScalarWithSpace ||
            status == nrrdSpacingStatusDirection) &&
           std::isfinite(spacing) && spacing > 0.0;
  return *known ? static_cast<float>(spacing) : 1.0f;
}

// The comparison is case sensitive.
bool IsDetached(const std::string& path) { return std::filesystem::path(path).extension() == ".nhdr"; }

// teem's name for a detached header's data: the header's name without ".nhdr" and with
// the encoding's suffix, in the header's folder.
std::string DetachedDataPath(const std::string& header, const NrrdEncoding* encoding) {
  // With the raw encoding, "/out/scan.nhdr" gives "/out/scan.raw".
  const std::filesystem::path path(header);
  return (path.parent_path() / (path.stem().string() + "." + encoding->suffix)).string();
}

// A detached header and its data file, each through the result writer to a partial
// file of its own; the data takes its place first and the header last, only when both
// are complete, so a reader never finds the new header over the old data.
bool WriteDetached(Nrrd* nrrd, const std::string& path, NrrdIoState* nio, std::string* error) {
  const std::filesystem::path header(path);
  const std::string dataPath = DetachedDataPath(path, nio->encoding);
  ResultWriter data;
  ResultWriter text;
  const auto failed = [&](const std::string& file) {
    *error = file + ": " + *error;
    return false;
  };
  if (!data.Open(dataPath, error)) return failed(dataPath);
  if (!text.Open(path, error)) return failed(path);
  // Cleared so that a nonzero errno after the write below comes from that write and not from an
  // earlier call.
  errno = 0;
  if (nio->encoding->write(data.stream(), nrrd->data, nrrdElementNumber(nrrd), nrrd, nio) != 0) {
    // Saved at once, since Finish may change errno. If Finish fails too, its own message stands;
    // if it succeeds, the reason comes from errno or else from teem.
    const int reason = errno;
    if (data.Finish(error)) *error = reason != 0 ? CannotWrite(reason) : "cannot write (" + TeemError() + ")";
    return failed(dataPath);
  }
  if (!data.Finish(error)) return failed(dataPath);
  const std::string folder = header.parent_path().string();
  nio->detachedHeader = AIR_TRUE;
  nio->skipData = AIR_TRUE;  // the header alone: the data is written above
  // teem builds the data file's name for the header from path, base and the encoding's suffix, so
  // these must agree with DetachedDataPath. An empty folder becomes ".".
  nio->path = airStrdup(folder.empty() ? "." : folder.c_str());
  nio->base = airStrdup(header.stem().string().c_str());
  if (nrrdWrite(text.stream(), nrrd, nio) != 0) {
    if (text.Finish(error)) *error = "cannot write (" + TeemError() + ")";
    return failed(path);
  }
  if (!text.Finish(error)) return failed(path);
  // Both partial files are finished by now, so a failed write of either one has left before
  // anything was put in place.
  if (!data.Place(error)) return failed(dataPath);
  if (!text.Place(error)) return failed(path);
  return true;
}

}  // namespace

// Owns the Nrrd together with its sample buffer, which nrrdNuke frees along with the struct. The
// type and encoding are those found by ReadHeader; Read replaces the encoding with the one teem
// used.
struct NrrdVolume::Teem {
  Nrrd* nrrd = nrrdNew();
  const NrrdEncoding* encoding = nullptr;
  int type = nrrdTypeUnknown;
  Teem() = default;
  Teem(const Teem&) = delete;
  Teem& operator=(const Teem&) = delete;
  ~Teem() { nrrdNuke(nrrd); }
};

// The setting is a global of teem, so it holds for the whole process and not just for this volume.
NrrdVolume::NrrdVolume() : teem_(std::make_unique<Teem>()) {
  nrrdStateVerboseIO = 0;  // teem's progress lines would break the host's one-line messages
}
// Defined here because unique_ptr needs the complete Teem to destroy it.
NrrdVolume::~NrrdVolume() = default;

// `path` is the file that is opened, `name` is what messages call it. The sizes and paths are
// stored only after both checks have passed.
bool NrrdVolume::ReadHeader(const std::string& path, const std::string& name, const std::string& dataFolder,
                            std::string* error) {
  ScreenedNrrd header;
  std::string why;
  // The screen's message usually starts with the path; that prefix is replaced by the name so that
  // the two do not both appear.
  if (!ScreenNrrdFile(path, dataFolder, &header, &why)) {
    *error = why.compare(0, path.size(), path) == 0 ? name + why.substr(path.size()) : name + ": " + why;
    return false;
  }
  int type = nrrdTypeUnknown;
  if (!CheckHeader(header, &type, &teem_->encoding, &why)) {
    *error = name + ": " + why;
    return false;
  }
  teem_->type = type;
  for (int axis = 0; axis < 3; ++axis) sizes_[axis] = header.sizes[axis];
  volumes_ = header.sizes[3];
  path_ = path;
  name_ = name;
  dataFolder_ = dataFolder;
  dataFiles_ = header.dataFiles;
  return true;
}

// Needs a successful ReadHeader, whose path, folder, sizes and type it uses.
bool NrrdVolume::Read(std::string* error) {
  Nrrd* nrrd = teem_->nrrd;
  std::FILE* file = std::fopen(path_.c_str(), "rb");
  if (file == nullptr) {
    *error = name_ + ": cannot open (" + std::strerror(errno) + ")";
    return false;
  }
  // teem finds relative data files in nio->path, which is the screened folder.
  IoState state;
  state.nio->path = airStrdup(dataFolder_.c_str());
  const bool read = nrrdRead(nrrd, file, state.nio) == 0;
  std::fclose(file);
  if (!read) {
    *error = name_ + ": unreadable NRRD (" + TeemError() + ")";
    return false;
  }
  // The file is opened a second time here, so what teem loaded is compared with the values the
  // limits were checked against.
  const int64_t screened[4] = {sizes_[0], sizes_[1], sizes_[2], volumes_};
  if (!SameAsScreened(nrrd, screened, teem_->type)) {
    *error = name_ + ": unreadable NRRD (teem read another volume than the header describes)";
    return false;
  }
  teem_->encoding = state.nio->encoding;
  for (unsigned axis = 0; axis < nrrd->dim && axis < 3; ++axis) {
    bool known = true;
    scales_[axis] = AxisScale(nrrd, axis, &known);
    // A missing spacing along an axis of size 1 does not count, since no two samples lie apart
    // along it.
    spacingKnown_ = spacingKnown_ && (known || sizes_[axis] <= 1);
  }
  samples_.resize(nrrdElementNumber(nrrd));
  size_t inexact = 0;
  WithSampleType(nrrd->type, [&](auto tag) {
    const auto* data = static_cast<const decltype(tag)*>(nrrd->data);
    for (size_t i = 0; i < samples_.size(); ++i) {
      samples_[i] = static_cast<float>(data[i]);
      // Counts samples that a float cannot hold: the int 16777217 becomes 16777216. They are
      // reported together after the loop.
      inexact += !SameSample(static_cast<double>(data[i]), static_cast<double>(samples_[i]));
    }
  });
  NoteInexactSamples(name_, inexact, "sample");
  return true;
}

int NrrdVolume::storedBytes() const { return static_cast<int>(nrrdTypeSize[teem_->type]); }

// Lists what Write would create for this path. The data file's name depends on the encoding, so
// before ReadHeader has found one a detached path yields the header alone.
std::vector<std::string> NrrdVolume::ResultFiles(const std::string& path) const {
  std::vector<std::string> files = {path};
  if (IsDetached(path) && teem_->encoding != nullptr) files.push_back(DetachedDataPath(path, teem_->encoding));
  return files;
}

// Needs a successful Read, which allocates the buffer written here. The samples must keep the
// count Read gave them, because the loop runs over samples_ and the buffer has exactly that many
// elements.
bool NrrdVolume::Write(const std::string& path, double offset, std::string* error) {
  Nrrd* nrrd = teem_->nrrd;
  WithSampleType(nrrd->type, [&](auto tag) {
    using T = decltype(tag);
    auto* data = static_cast<T*>(nrrd->data);
    // The sum is formed in double. It starts from samples_, which stays unchanged, so a second
    // Write with another offset does not add to the first.
    for (size_t i = 0; i < samples_.size(); ++i) data[i] = StoredSample<T>(samples_[i] + offset);
  });
  IoState state;
  state.nio->encoding = teem_->encoding;
  // Set explicitly so that the format does not depend on the output's name.
  state.nio->format = nrrdFormatNRRD;
  if (IsDetached(path)) return WriteDetached(nrrd, path, state.nio, error);
  const std::string name = path == kStandardStream ? "standard output" : path;
  // Handed to WriteResultThrough, which supplies the stream; the name is put before the message
  // further down.
  const auto write = [&](std::FILE* file, std::string* why) {
    if (nrrdWrite(file, nrrd, state.nio) == 0) return true;
    *why = "cannot write (" + TeemError() + ")";
    return false;
  };
  if (WriteResultThrough(path, write, error)) return true;
  *error = name + ": " + *error;
  return false;
}

// Standard output and anything IdentifyFile calls a stream count as NRRD whatever their extension.
// Other paths need ".nrrd" or ".nhdr" in lower case.
bool IsNrrdOutput(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  return path == kStandardStream || IdentifyFile(path, false).kind == FileKind::Stream || extension == ".nrrd" ||
         extension == ".nhdr";
}

}  // namespace cli
