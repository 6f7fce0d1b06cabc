/*
 * Reads a NIfTI volume into scaled float samples and writes samples back in the volume's own
 * datatype and version. The calls must come in order: ReadHeader screens the file and keeps its
 * path, version and sizes, Read loads the image through the NIfTI library and fills samples_, and
 * Write turns the samples back into voxels inside that same image. The library reads files and
 * converts headers, while the output files are put together here and go through ResultWriter.
 */
#include "formats/nifti_io.h"

#include <nifti2_io.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <type_traits>

#include "files/result_file.h"
#include "formats/nifti_header.h"
#include "formats/rounding.h"
#include "formats/single_precision.h"

namespace cli {
namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Calls `action` with a value of the C++ type of a NIfTI scalar datatype.
template <typename Action>
bool WithVoxelType(int datatype, Action&& action) {
  // The argument carries only its type, which callers take with decltype. The cases match the
  // types marked scalar in nifti_header.cpp; Read and Write ignore the result, so a type added
  // there needs a case here too, or its voxels would be left unconverted.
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
    // The limits are those of the stored type, 0 and 255 for uint8_t, because a plain cast drops
    // the fraction and is undefined for values out of range.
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
  // gzread counts uncompressed bytes and returns fewer for a short file; the vector is cut to that
  // count below, since the screening relies on its size.
  const int got = gzread(file, lead->data(), static_cast<unsigned>(lead->size()));
  gzclose(file);
  if (got < 0) {
    *why = "unreadable (a damaged compressed stream)";
    return false;
  }
  lead->resize(static_cast<size_t>(got));
  return true;
}

// The -1 for a failure is also what ScreenNiftiHeader takes for an unknown length, so the length
// test is then left out.
int64_t FileSize(const std::string& path) {
  std::error_code code;
  const auto size = std::filesystem::file_size(path, code);
  return code ? -1 : static_cast<int64_t>(size);
}

// The file the data of a header file lives in: the .nii itself, or the .img beside a
// .hdr (compressed or not).
std::string DataFileOf(const std::string& path) {
  // 7 is the length of ".hdr.gz": scan.hdr.gz gives scan.img.gz.
  if (EndsWith(path, ".hdr.gz")) return path.substr(0, path.size() - 7) + ".img.gz";
  if (EndsWith(path, ".hdr")) return path.substr(0, path.size() - 4) + ".img";
  return path;
}

// The result is positive and finite: -2.5 becomes 2.5, while 0, NaN and infinity become 1.
double Spacing(double pixdim) { return std::isfinite(pixdim) && pixdim != 0.0 ? std::fabs(pixdim) : 1.0; }

// A slope of 0 means unscaled voxels in NIfTI. The intercept is then ignored as well, and Read and
// Write use a slope of 1, which avoids dividing by zero.
bool Scaled(const nifti_image* image) { return std::isfinite(image->scl_slope) && image->scl_slope != 0.0; }

// A header of the volume's version in the library's layout, its extender and extensions,
// and for a single file the data offset just past them (a pair's data starts its file).
std::vector<uint8_t> HeaderBytes(const nifti_image* image, int version, bool single) {
  std::vector<uint8_t> extensions;
  for (int i = 0; i < image->num_ext; ++i) {
    const nifti1_extension& extension = image->ext_list[i];
    // esize counts these 8 bytes as well, so a 32-byte extension has 24 bytes of data.
    const int32_t fields[2] = {extension.esize, extension.ecode};
    const auto* at = reinterpret_cast<const uint8_t*>(fields);
    extensions.insert(extensions.end(), at, at + sizeof fields);
    extensions.insert(extensions.end(), extension.edata, extension.edata + extension.esize - 8);
  }
  const uint8_t extender[4] = {static_cast<uint8_t>(extensions.empty() ? 0 : 1), 0, 0, 0};
  std::vector<uint8_t> bytes;
  const auto append = [&bytes](const void* from, size_t size) {
    const auto* at = static_cast<const uint8_t*>(from);
    bytes.insert(bytes.end(), at, at + size);
  };
  if (version == 2) {
    nifti_2_header header;
    // The conversion fills the whole header, so offset and magic have to be set after it. Without
    // extensions the data of a single file starts at 540 + 4 = 544.
    nifti_convert_nim2n2hdr(image, &header);
    header.vox_offset = single ? static_cast<int64_t>(sizeof header + 4 + extensions.size()) : 0;
    std::memcpy(header.magic, single ? "n+2\0\r\n\032\n" : "ni2\0\r\n\032\n", 8);
    append(&header, sizeof header);
  } else {
    nifti_1_header header;
    nifti_convert_nim2n1hdr(image, &header);
    // Version 1 keeps the offset as a float: 348 + 4 = 352, or 384 with one 32-byte extension.
    header.vox_offset = single ? static_cast<float>(sizeof header + 4 + extensions.size()) : 0.0f;
    std::memcpy(header.magic, single ? "n+1" : "ni1", 4);
    append(&header, sizeof header);
  }
  append(extender, sizeof extender);
  bytes.insert(bytes.end(), extensions.begin(), extensions.end());
  return bytes;
}

// The bytes as a gzip stream, as a .gz file holds them.
std::vector<uint8_t> Gzipped(const std::vector<uint8_t>& bytes) {
  z_stream stream{};
  std::vector<uint8_t> packed;
  // Adding 16 to the window bits asks zlib for a gzip wrapper instead of its own.
  if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return packed;
  // Room for the worst case, so that a single deflate call with Z_FINISH can complete the stream.
  packed.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32);
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
  // An empty result stands for failure, which WriteNiftiFile reports; a finished gzip stream is
  // never empty.
  packed.resize(done ? stream.total_out : 0);
  deflateEnd(&stream);
  return packed;
}

bool WriteNiftiFile(const std::vector<uint8_t>& bytes, const std::string& path, std::string* error) {
  ResultWriter result;
  if (!bytes.empty() && result.Open(path, error) && result.Write(bytes.data(), bytes.size(), error) &&
      result.Commit(error))
    return true;
  *error = path + ": " + (bytes.empty() ? std::string("cannot write (the compressor failed)") : *error);
  return false;
}

}  // namespace

// Owns the library's image and frees it. Copying is deleted because two owners would free the same
// image twice.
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

bool NiftiVolume::ReadHeader(const std::string& given, std::string* error) {
  // The header of a pair is read from the .hdr, whichever of the two is named.
  std::string path = given;
  if (EndsWith(path, ".img")) path = path.substr(0, path.size() - 4) + ".hdr";
  if (EndsWith(path, ".img.gz")) path = path.substr(0, path.size() - 7) + ".hdr.gz";
  std::vector<uint8_t> lead;
  std::string why;
  const bool single = !EndsWith(path, ".hdr") && !EndsWith(path, ".hdr.gz");
  const std::string data = DataFileOf(path);
  // The size on disk of a compressed file does not tell the length of its contents, hence the -1
  // below.
  const bool compressed = EndsWith(data, ".gz");
  NiftiHeaderFacts facts;
  if (!ReadLead(path, &lead, &why) ||
      !ScreenNiftiHeader(lead, compressed ? -1 : FileSize(data), single, &facts, &why)) {
    *error = path + ": " + why;
    return false;
  }
  // Members change only once the header has passed, so a refused file leaves the earlier values in
  // place.
  path_ = path;
  version_ = facts.version;
  voxels_ = facts.voxels;
  storedBytes_ = facts.bytesPerVoxel;
  for (int axis = 0; axis < 3; ++axis) sizes_[axis] = facts.sizes[axis];
  volumes_ = facts.sizes[3];
  return true;
}

bool NiftiVolume::Read(std::string* error) {
  library_->image = nifti_image_read(path_.c_str(), 1);
  nifti_image* image = library_->image;
  // voxels_ comes from the screened header, so an image whose voxel count the library sees
  // differently is refused before its data is used.
  if (image == nullptr || image->data == nullptr || image->nvox != voxels_) {
    *error = path_ + ": unreadable NIfTI (the data ends early or does not match its header)";
    return false;
  }
  scales_[0] = static_cast<float>(Spacing(image->dx));
  scales_[1] = static_cast<float>(Spacing(image->dy));
  scales_[2] = static_cast<float>(Spacing(image->dz));
  const double slope = Scaled(image) ? image->scl_slope : 1.0;
  const double inter = Scaled(image) ? image->scl_inter : 0.0;
  samples_.resize(static_cast<size_t>(image->nvox));
  // An int32 voxel of 16777217 with a slope of 1 becomes 16777216 as a float, so it cannot be
  // written back unchanged and is counted.
  size_t inexact = 0;
  WithVoxelType(image->datatype, [&](auto tag) {
    using T = decltype(tag);
    const auto* voxels = static_cast<const T*>(image->data);
    for (size_t i = 0; i < samples_.size(); ++i) {
      samples_[i] = static_cast<float>(static_cast<double>(voxels[i]) * slope + inter);
      // What an unchanged voxel would be written back as.
      inexact += !SameSample(StoredVoxel<T>((samples_[i] - inter) / slope), voxels[i]);
    }
  });
  NoteInexactSamples(path_, inexact, "voxel");
  return true;
}

bool NiftiVolume::Write(const std::string& path, double offset, std::string* error) {
  nifti_image* image = library_->image;
  // Results in the scaled units go back through the inverse of the scaling.
  const double slope = Scaled(image) ? image->scl_slope : 1.0;
  const double inter = Scaled(image) ? image->scl_inter : 0.0;
  // A voxel of 100 with slope 0.5 and intercept 10 was read as 60; with an offset of 5 it goes
  // back as (60 + 5 - 10) / 0.5 = 110. The image's data is overwritten, but samples_ is not, so
  // offsets do not add up over several calls.
  WithVoxelType(image->datatype, [&](auto tag) {
    using T = decltype(tag);
    auto* voxels = static_cast<T*>(image->data);
    for (size_t i = 0; i < samples_.size(); ++i) voxels[i] = StoredVoxel<T>((samples_[i] + offset - inter) / slope);
  });
  const bool pair =
      EndsWith(path, ".hdr") || EndsWith(path, ".hdr.gz") || EndsWith(path, ".img") || EndsWith(path, ".img.gz");
  const bool gz = EndsWith(path, ".gz");
  std::string base = path;
  // The order matters: .gz must go first, so that scan.hdr.gz then loses .hdr as well and leaves
  // scan.
  for (const char* end : {".gz", ".nii", ".hdr", ".img"})
    if (EndsWith(base, end)) base.resize(base.size() - std::string(end).size());
  std::vector<uint8_t> header = HeaderBytes(image, version_, !pair);
  const auto* data = static_cast<const uint8_t*>(image->data);
  const size_t dataBytes = static_cast<size_t>(image->nvox) * static_cast<size_t>(image->nbyper);
  if (!pair) {
    // The offset stored in the header equals the length of these bytes, so the data follows
    // directly.
    header.insert(header.end(), data, data + dataBytes);
    return WriteNiftiFile(gz ? Gzipped(header) : header, path, error);
  }
  // A pair takes its place together: the data first, the header last.
  ResultWriter images, text;
  const std::string imagePath = base + ".img" + (gz ? ".gz" : ""), headerPath = base + ".hdr" + (gz ? ".gz" : "");
  const std::vector<uint8_t> imageBytes =
      gz ? Gzipped({data, data + dataBytes}) : std::vector<uint8_t>(data, data + dataBytes);
  const std::vector<uint8_t> headerBytes = gz ? Gzipped(header) : header;
  // The chain finishes both files before it places either, so a failed write of the header stops
  // it while neither has been placed.
  const bool written = images.Open(imagePath, error) && images.Write(imageBytes.data(), imageBytes.size(), error) &&
                       images.Finish(error) && text.Open(headerPath, error) &&
                       text.Write(headerBytes.data(), headerBytes.size(), error) && text.Finish(error) &&
                       images.Place(error) && text.Place(error);
  if (!written) *error = path + ": " + *error;
  return written;
}

bool IsNiftiPath(const std::string& path) {
  for (const char* end : {".nii", ".nii.gz", ".hdr", ".hdr.gz", ".img", ".img.gz"})
    if (EndsWith(path, end)) return true;
  return false;
}

}  // namespace cli
