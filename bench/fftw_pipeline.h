// The `vexlar run` low-pass job written directly against FFTW, the peer of the end-to-end
// figures: per colour plane a real 2-D FFT, the half spectrum cleared outside a radius,
// the inverse, scaling, rounding to the nearest byte and saturation, with a plain
// reader and writer of uncompressed 24-bit bitmaps, a row at a time. Plans are made
// with FFTW_MEASURE when the pipeline is built (from FFTW's wisdom in VEXLAR_FFTW_WISDOM
// when it is set, which then keeps what was measured), and so are the arrays, as a user
// of FFTW keeps them: on huge pages, as the library's large blocks are, and warm for
// every plane and run after the first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fftw3.h>

using Planes = std::vector<std::vector<uint8_t>>;

// Writes an uncompressed 24-bit bitmap of three planes (blue, green, red), row 0 first.
bool WriteBitmap(const std::string& path, int width, int height, const Planes& planes);
// Reads what WriteBitmap writes, of `side` x `side` pixels.
bool ReadBitmap(const std::string& path, int side, Planes* planes);

// An array of `count` T on 2 MB pages where the kernel has them.
template <typename T>
class HugePageArray {
 public:
  explicit HugePageArray(size_t count);
  HugePageArray(const HugePageArray&) = delete;
  HugePageArray& operator=(const HugePageArray&) = delete;
  ~HugePageArray();
  T* get() const { return data_; }

 private:
  T* data_;
};

class FftwPipeline {
 public:
  // Square pictures of `side` pixels; the low-pass keeps the radii up to `radius` steps.
  FftwPipeline(int side, long radius);
  FftwPipeline(const FftwPipeline&) = delete;
  FftwPipeline& operator=(const FftwPipeline&) = delete;
  ~FftwPipeline();

  bool Run(const std::string& input, const std::string& output);

 private:
  void LowPass(std::vector<uint8_t>& plane);

  const int side_;
  const long radius_;
  const size_t plane_, halfRow_, spectrum_;
  HugePageArray<float> real_;
  HugePageArray<fftwf_complex> frequencies_;
  HugePageArray<fftwf_complex> copy_;
  HugePageArray<float> restored_;
  fftwf_plan forward_;
  fftwf_plan inverse_;
  Planes planes_;
};
