// NRRD volumes through teem's own library: every encoding it reads (raw, gzip, bzip2,
// ascii, hex), attached and detached headers, either byte order, and 2-D or 3-D scalar
// data of the types char, uchar, short, ushort, int, uint, float and double. Everything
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

  // Reads and checks the header alone (sizes, type, dimension); sizes() then holds the
  // sizes. Not for standard input, which can be read only once.
  bool ReadHeader(const std::string& path, std::string* error);
  // Reads and checks the header (sizes, type, dimension) before the data is read, except
  // from standard input ("-"), which is read once. Messages name the file.
  bool Read(const std::string& path, std::string* error);

  const int64_t* sizes() const { return sizes_; }  // x, y and z (1 for a 2-D volume)
  const float* scales() const { return scales_; }  // the samples' spacing along each axis
  // The samples as floats, x fastest; the results go back here before Write.
  std::vector<float>& samples() { return samples_; }

  // Writes the samples, plus `offset`, rounded to nearest and clamped into the input's
  // type where that is an integer type, under the input's header: attached for .nrrd
  // (through a partial file that replaces the target when complete), detached with a
  // data file beside it for .nhdr, attached to standard output for "-".
  bool Write(const std::string& path, double offset, std::string* error);

 private:
  struct Teem;  // teem's record of the volume and the encoding it was read with
  std::unique_ptr<Teem> teem_;
  int64_t sizes_[3] = {1, 1, 1};
  float scales_[3] = {1.0f, 1.0f, 1.0f};
  std::vector<float> samples_;
};

// Whether a path names an NRRD output: .nrrd or .nhdr (or "-").
bool IsNrrdOutput(const std::string& path);

}  // namespace cli
