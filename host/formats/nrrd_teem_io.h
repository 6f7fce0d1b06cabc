// NRRD volumes through teem's own library: every encoding it reads (raw, gzip, bzip2,
// ascii, hex), attached and detached headers, either byte order, and 1-D to 4-D scalar
// data (a 4-D file is a series of volumes along its slowest axis) of the types char,
// uchar, short, ushort, int, uint, float and double. Everything
// the header says (space, space directions and origin, kinds, content, key/value pairs)
// is kept for the output, which holds the results in the input's own type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cli {

class NrrdVolume {
 public:
  NrrdVolume();
  NrrdVolume(const NrrdVolume&) = delete;
  NrrdVolume& operator=(const NrrdVolume&) = delete;
  ~NrrdVolume();

  // Screens the header with the host's own reader (nrrd_screen.h) and checks the type,
  // the encoding and the sizes; teem reads nothing yet. Relative data files are found in
  // `dataFolder` (the header's folder, or the working directory for a header that came
  // from a stream). sizes() and dataFiles() then hold what the header says. Messages name
  // `name`, the input as given.
  bool ReadHeader(const std::string& path, const std::string& name, const std::string& dataFolder, std::string* error);
  // Reads the volume through teem once ReadHeader has passed.
  bool Read(std::string* error);
  const std::vector<std::string>& dataFiles() const { return dataFiles_; }
  // Every file a write to `path` creates or replaces: the header and, for .nhdr, the data
  // file beside it, named after it with the encoding's suffix (out.nhdr -> out.raw).
  std::vector<std::string> ResultFiles(const std::string& path) const;

  const int64_t* sizes() const { return sizes_; }  // x, y and z of one volume (1 beyond the file's axes)
  int64_t volumes() const { return volumes_; }
  int storedBytes() const;  // a sample's bytes in the file's type     // the fourth axis: volumes of a series
  const float* scales() const { return scales_; }  // the samples' spacing along each axis
  // False when an axis longer than 1 has no spacing (scales() then holds 1 for it).
  bool SpacingKnown() const { return spacingKnown_; }
  // The samples as floats, x fastest, volume after volume; the results go back here
  // before Write.
  std::vector<float>& samples() { return samples_; }

  // Writes the samples, plus `offset`, rounded to nearest and clamped into the input's
  // type where that is an integer type, under the input's header: attached for .nrrd,
  // detached with a data file beside it for .nhdr, attached to standard output for "-".
  // Every file goes through the host's result writer; a detached pair is written to two
  // partial files, which take their places only when both are complete, data first.
  bool Write(const std::string& path, double offset, std::string* error);

 private:
  struct Teem;  // teem's record of the volume and the encoding it was read with
  std::unique_ptr<Teem> teem_;
  std::string path_, name_, dataFolder_;
  std::vector<std::string> dataFiles_;
  int64_t sizes_[3] = {1, 1, 1};
  int64_t volumes_ = 1;
  float scales_[3] = {1.0f, 1.0f, 1.0f};
  bool spacingKnown_ = true;
  std::vector<float> samples_;
};

// Whether a path names an NRRD output: .nrrd or .nhdr (or "-").
bool IsNrrdOutput(const std::string& path);

}  // namespace cli
