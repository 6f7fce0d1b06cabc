#include "formats/nrrd_teem_io.h"

#include <teem/nrrd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "files/file_bytes.h"
#include "files/result_file.h"
#include "formats/raster.h"
#include "formats/rounding.h"

namespace cli {
namespace {

// Calls `action` with a value of the C++ type of a teem scalar type; false for a type
// the host does not take (64-bit integers, blocks).
template <typename Action>
bool WithSampleType(int type, Action&& action) {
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
  char* text = biffGetDone(NRRD);
  std::string all = text != nullptr ? text : "";
  std::free(text);
  while (!all.empty() && all.back() == '\n') all.pop_back();
  std::string line = all.substr(all.find_last_of('\n') == std::string::npos ? 0 : all.find_last_of('\n') + 1);
  const size_t colon = line.find(": ");
  if (line.rfind("[", 0) == 0 && colon != std::string::npos) line = line.substr(colon + 2);
  return line;
}

struct IoState {
  NrrdIoState* nio = nrrdIoStateNew();
  ~IoState() { nrrdIoStateNix(nio); }
};

// The header's sizes and type, checked before any data is read.
bool CheckHeader(const Nrrd* nrrd, std::string* why) {
  if (nrrd->dim != 2 && nrrd->dim != 3) {
    *why = "a " + std::to_string(nrrd->dim) + "-dimensional NRRD (2-D and 3-D scalar volumes are read)";
    return false;
  }
  if (!WithSampleType(nrrd->type, [](auto) {})) {
    *why = std::string("unsupported NRRD type ") + airEnumStr(nrrdType, nrrd->type) +
           " (char, uchar, short, ushort, int, uint, float and double are read)";
    return false;
  }
  Raster shape;
  shape.width = static_cast<int64_t>(nrrd->axis[0].size);
  shape.height = static_cast<int64_t>(nrrd->axis[1].size);
  shape.depth = nrrd->dim == 3 ? static_cast<int64_t>(nrrd->axis[2].size) : 1;
  if (!CheckRasterShape(shape, why)) {
    *why = "volume too large (" + *why + ")";
    return false;
  }
  return true;
}

float AxisScale(const Nrrd* nrrd, unsigned axis) {
  double spacing = 1.0;
  double direction[NRRD_SPACE_DIM_MAX];
  const int status = nrrdSpacingCalculate(nrrd, axis, &spacing, direction);
  const bool known = status == nrrdSpacingStatusScalarNoSpace || status == nrrdSpacingStatusScalarWithSpace ||
                     status == nrrdSpacingStatusDirection;
  return known && std::isfinite(spacing) ? static_cast<float>(spacing) : 1.0f;
}

}  // namespace

struct NrrdVolume::Teem {
  Nrrd* nrrd = nrrdNew();
  const NrrdEncoding* encoding = nullptr;
  Teem() = default;
  Teem(const Teem&) = delete;
  Teem& operator=(const Teem&) = delete;
  ~Teem() { nrrdNuke(nrrd); }
};

NrrdVolume::NrrdVolume() : teem_(std::make_unique<Teem>()) {
  nrrdStateVerboseIO = 0;  // teem's progress lines would break the host's one-line messages
}
NrrdVolume::~NrrdVolume() = default;

bool NrrdVolume::ReadHeader(const std::string& path, std::string* error) {
  Nrrd* nrrd = teem_->nrrd;
  IoState headerOnly;
  headerOnly.nio->skipData = AIR_TRUE;
  std::string why;
  if (nrrdLoad(nrrd, path.c_str(), headerOnly.nio) != 0) {
    *error = path + ": unreadable NRRD (" + TeemError() + ")";
    return false;
  }
  if (!CheckHeader(nrrd, &why)) {
    *error = path + ": " + why;
    return false;
  }
  for (unsigned axis = 0; axis < nrrd->dim; ++axis) sizes_[axis] = static_cast<int64_t>(nrrd->axis[axis].size);
  return true;
}

bool NrrdVolume::Read(const std::string& path, std::string* error) {
  Nrrd* nrrd = teem_->nrrd;
  const std::string name = path == kStandardStream ? "standard input" : path;
  std::string why;
  if (path != kStandardStream && !ReadHeader(path, error)) return false;
  IoState state;
  if (nrrdLoad(nrrd, path.c_str(), state.nio) != 0) {
    *error = name + ": unreadable NRRD (" + TeemError() + ")";
    return false;
  }
  if (!CheckHeader(nrrd, &why)) {
    *error = name + ": " + why;
    return false;
  }
  teem_->encoding = state.nio->encoding;
  for (unsigned axis = 0; axis < nrrd->dim; ++axis) {
    sizes_[axis] = static_cast<int64_t>(nrrd->axis[axis].size);
    scales_[axis] = AxisScale(nrrd, axis);
  }
  samples_.resize(nrrdElementNumber(nrrd));
  WithSampleType(nrrd->type, [&](auto tag) {
    const auto* data = static_cast<const decltype(tag)*>(nrrd->data);
    for (size_t i = 0; i < samples_.size(); ++i) samples_[i] = static_cast<float>(data[i]);
  });
  return true;
}

bool NrrdVolume::Write(const std::string& path, double offset, std::string* error) {
  Nrrd* nrrd = teem_->nrrd;
  WithSampleType(nrrd->type, [&](auto tag) {
    using T = decltype(tag);
    auto* data = static_cast<T*>(nrrd->data);
    for (size_t i = 0; i < samples_.size(); ++i) data[i] = StoredSample<T>(samples_[i] + offset);
  });
  IoState state;
  state.nio->encoding = teem_->encoding;
  state.nio->format = nrrdFormatNRRD;
  const std::string name = path == kStandardStream ? "standard output" : path;
  const bool detached = std::filesystem::path(path).extension() == ".nhdr";
  if (detached) {
    if (nrrdSave(path.c_str(), nrrd, state.nio) == 0) return true;
    *error = name + ": cannot write (" + TeemError() + ")";
    return false;
  }
  const auto write = [&](std::FILE* file, std::string* why) {
    if (nrrdWrite(file, nrrd, state.nio) == 0) return true;
    *why = "cannot write (" + TeemError() + ")";
    return false;
  };
  if (WriteResultThrough(path, write, error)) return true;
  *error = name + ": " + *error;
  return false;
}

bool IsNrrdOutput(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  return path == kStandardStream || IdentifyFile(path, false).kind == FileKind::Stream || extension == ".nrrd" ||
         extension == ".nhdr";
}

}  // namespace cli
