#include "formats/nifti_io.h"

#include <nifti2_io.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <type_traits>

#include "files/result_file.h"
#include "formats/nifti_header.h"
#include "formats/rounding.h"

namespace cli {
namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Calls `action` with a value of the C++ type of a NIfTI scalar datatype.
template <typename Action>
bool WithVoxelType(int datatype, Action&& action) {
  switch (datatype) {
    case NIFTI_TYPE_UINT8: action(uint8_t{}); return true;
    case NIFTI_TYPE_INT8: action(int8_t{}); return true;
    case NIFTI_TYPE_INT16: action(int16_t{}); return true;
    case NIFTI_TYPE_UINT16: action(uint16_t{}); return true;
    case NIFTI_TYPE_INT32: action(int32_t{}); return true;
    case NIFTI_TYPE_UINT32: action(uint32_t{}); return true;
    case NIFTI_TYPE_INT64: action(int64_t{}); return true;
    case NIFTI_TYPE_UINT64: action(uint64_t{}); return true;
    case NIFTI_TYPE_FLOAT32: action(float{}); return true;
    case NIFTI_TYPE_FLOAT64: action(double{}); return true;
    default: return false;
  }
}

template <typename T>
T StoredVoxel(double value) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(value);
  } else {
    using Limits = std::numeric_limits<T>;
    return static_cast<T>(
        RoundIntoRange(value, static_cast<double>(Limits::lowest()), static_cast<double>(Limits::max())));
  }
}

// The first bytes of a file, through zlib, which reads compressed and plain files alike.
bool ReadLead(const std::string& path, std::vector<uint8_t>* lead, std::string* why) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    *why = "cannot open";
    return false;
  }
  lead->resize(kNiftiLeadBytes);
  const int got = gzread(file, lead->data(), static_cast<unsigned>(lead->size()));
  gzclose(file);
  if (got < 0) {
    *why = "unreadable (a damaged compressed stream)";
    return false;
  }
  lead->resize(static_cast<size_t>(got));
  return true;
}

int64_t FileSize(const std::string& path) {
  std::error_code code;
  const auto size = std::filesystem::file_size(path, code);
  return code ? -1 : static_cast<int64_t>(size);
}

// The file the data of a header file lives in: the .nii itself, or the .img beside a
// .hdr (compressed or not).
std::string DataFileOf(const std::string& path) {
  if (EndsWith(path, ".hdr.gz")) return path.substr(0, path.size() - 7) + ".img.gz";
  if (EndsWith(path, ".hdr")) return path.substr(0, path.size() - 4) + ".img";
  return path;
}

double Spacing(double pixdim) { return std::isfinite(pixdim) && pixdim != 0.0 ? std::fabs(pixdim) : 1.0; }

bool Scaled(const nifti_image* image) { return std::isfinite(image->scl_slope) && image->scl_slope != 0.0; }

}  // namespace

struct NiftiVolume::Library {
  nifti_image* image = nullptr;
  Library() = default;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() {
    if (image != nullptr) nifti_image_free(image);
  }
};

NiftiVolume::NiftiVolume() : library_(std::make_unique<Library>()) {
  nifti_set_debug_level(0);  // the library's own lines would break the host's one-line messages
}
NiftiVolume::~NiftiVolume() = default;

bool NiftiVolume::Read(const std::string& given, std::string* error) {
  // The header of a pair is read from the .hdr, whichever of the two is named.
  std::string path = given;
  if (EndsWith(path, ".img")) path = path.substr(0, path.size() - 4) + ".hdr";
  if (EndsWith(path, ".img.gz")) path = path.substr(0, path.size() - 7) + ".hdr.gz";
  std::vector<uint8_t> lead;
  std::string why;
  const bool single = !EndsWith(path, ".hdr") && !EndsWith(path, ".hdr.gz");
  const std::string data = DataFileOf(path);
  const bool compressed = EndsWith(data, ".gz");
  NiftiHeaderFacts facts;
  if (!ReadLead(path, &lead, &why) ||
      !ScreenNiftiHeader(lead, compressed ? -1 : FileSize(data), single, &facts, &why)) {
    *error = path + ": " + why;
    return false;
  }
  library_->image = nifti_image_read(path.c_str(), 1);
  nifti_image* image = library_->image;
  if (image == nullptr || image->data == nullptr || image->nvox != facts.voxels) {
    *error = path + ": unreadable NIfTI (the data ends early or does not match its header)";
    return false;
  }
  version_ = facts.version;
  sizes_[0] = image->nx;
  sizes_[1] = image->dim[0] >= 2 ? image->ny : 1;
  sizes_[2] = image->dim[0] >= 3 ? image->nz : 1;
  volumes_ = image->dim[0] >= 4 ? image->nt : 1;
  scales_[0] = static_cast<float>(Spacing(image->dx));
  scales_[1] = static_cast<float>(Spacing(image->dy));
  scales_[2] = static_cast<float>(Spacing(image->dz));
  const double slope = Scaled(image) ? image->scl_slope : 1.0;
  const double inter = Scaled(image) ? image->scl_inter : 0.0;
  samples_.resize(static_cast<size_t>(image->nvox));
  WithVoxelType(image->datatype, [&](auto tag) {
    const auto* voxels = static_cast<const decltype(tag)*>(image->data);
    for (size_t i = 0; i < samples_.size(); ++i)
      samples_[i] = static_cast<float>(static_cast<double>(voxels[i]) * slope + inter);
  });
  return true;
}

bool NiftiVolume::Write(const std::string& path, double offset, std::string* error) {
  nifti_image* image = library_->image;
  // Results in the scaled units go back through the inverse of the scaling.
  const double slope = Scaled(image) ? image->scl_slope : 1.0;
  const double inter = Scaled(image) ? image->scl_inter : 0.0;
  WithVoxelType(image->datatype, [&](auto tag) {
    using T = decltype(tag);
    auto* voxels = static_cast<T*>(image->data);
    for (size_t i = 0; i < samples_.size(); ++i) voxels[i] = StoredVoxel<T>((samples_[i] + offset - inter) / slope);
  });
  // The library writes into a private folder, and the host's result writer takes each
  // file from there to its place.
  std::error_code code;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(code);
  if (code) {
    *error = path + ": cannot write (no temporary folder)";
    return false;
  }
  std::string pattern = (temporary / "vexlar-nifti-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    *error = path + ": cannot write (no temporary folder)";
    return false;
  }
  const std::filesystem::path folder = pattern;
  const bool pair =
      EndsWith(path, ".hdr") || EndsWith(path, ".hdr.gz") || EndsWith(path, ".img") || EndsWith(path, ".img.gz");
  const bool gz = EndsWith(path, ".gz");
  const std::string stem = (folder / "result").string();
  const std::string header = stem + (pair ? ".hdr" : ".nii") + (gz ? ".gz" : "");
  const std::string images = stem + ".img" + (gz ? ".gz" : "");
  bool written = nifti_set_filenames(image, header.c_str(), 0, 0) == 0;
  // The library writes NIfTI-1 headers; every volume the host takes fits one (its sides
  // are below 32768), so a NIfTI-2 input loses only its header's wider fields.
  image->nifti_type = pair ? NIFTI_FTYPE_NIFTI1_2 : NIFTI_FTYPE_NIFTI1_1;
  if (version_ == 2)
    std::fprintf(stderr, "vexlar: %s: note: a NIfTI-2 volume is written with a NIfTI-1 header\n", path.c_str());
  if (written) {
    nifti_image_write(image);
    written = std::filesystem::exists(header, code) && (!pair || std::filesystem::exists(images, code));
  }
  std::string base = path;
  for (const char* end : {".gz", ".nii", ".hdr", ".img"})
    if (EndsWith(base, end)) base.resize(base.size() - std::string(end).size());
  const auto place = [&](const std::string& from, const std::string& to) {
    ResultTarget target;
    return ResolveResult(to, &target, error) && CopyToResult(from, target, error);
  };
  if (written) {
    written = place(header, pair ? base + ".hdr" + (gz ? ".gz" : "") : path);
    if (written && pair) written = place(images, base + ".img" + (gz ? ".gz" : ""));
    if (!written) *error = path + ": " + *error;
  } else {
    *error = path + ": cannot write (the NIfTI library refused the volume)";
  }
  std::filesystem::remove_all(folder, code);
  return written;
}

bool IsNiftiPath(const std::string& path) {
  for (const char* end : {".nii", ".nii.gz", ".hdr", ".hdr.gz", ".img", ".img.gz"})
    if (EndsWith(path, end)) return true;
  return false;
}

}  // namespace cli
