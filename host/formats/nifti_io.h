// NIfTI-1 and NIfTI-2 volumes (.nii, .nii.gz, .hdr with .img) through the NIfTI library:
// every integer and floating-point scalar type, 3-D volumes and 4-D series of them. The
// header is screened by the host (nifti_header.h) before the library reads a byte of it.
// Samples are read in the units scl_slope and scl_inter give them; the result is written
// under the input's header (qform, sform, pixel dimensions, scaling, extensions kept) in
// the input's type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cli {

class NiftiVolume {
 public:
  NiftiVolume();
  NiftiVolume(const NiftiVolume&) = delete;
  NiftiVolume& operator=(const NiftiVolume&) = delete;
  ~NiftiVolume();

  // Screens the header and takes the sizes from it; nothing else is read yet. Messages
  // name the file.
  bool ReadHeader(const std::string& path, std::string* error);
  // Reads the volume through the library once ReadHeader has passed.
  bool Read(std::string* error);
  int storedBytes() const { return storedBytes_; }  // a voxel's bytes in the file

  const int64_t* sizes() const { return sizes_; }  // x, y, z of one volume
  int64_t volumes() const { return volumes_; }     // t: the volumes of a series
  const float* scales() const { return scales_; }  // the voxel spacing along x, y, z
  // The samples as floats, in the units the scaling gives them, x fastest, volume after
  // volume; the results go back here before Write.
  std::vector<float>& samples() { return samples_; }

  // Writes the samples, plus `offset`, under the input's header, through the host's
  // result writer: .nii, .nii.gz, or .hdr with its .img beside it.
  bool Write(const std::string& path, double offset, std::string* error);

 private:
  struct Library;  // the library's record of the volume
  std::unique_ptr<Library> library_;
  int64_t sizes_[3] = {1, 1, 1};
  int64_t volumes_ = 1;
  std::string path_;  // the header's file
  int64_t voxels_ = 0;
  int storedBytes_ = 0;
  int version_ = 1;  // NIfTI-1 or NIfTI-2, as the header said
  float scales_[3] = {1.0f, 1.0f, 1.0f};
  std::vector<float> samples_;
};

// Whether a path names a NIfTI file: .nii, .nii.gz, .hdr or .img.
bool IsNiftiPath(const std::string& path);

}  // namespace cli
