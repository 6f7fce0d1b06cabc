/*
 * Reads a square 24-bit bitmap, low-pass filters each of its three colour planes through a real 2D
 * FFT and writes the result as a bitmap of the same size. The constructor allocates the work
 * arrays and makes both FFTW plans on them; a run then takes the planes one after another through
 * those same arrays, so runs on one object must not overlap. The bitmap helpers and the filter
 * meet only in the byte planes, which hold one channel each without row padding.
 */
#include "fftw_pipeline.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Bytes of a 24-bit row padded to a multiple of 4: width 5 has 15 bytes of pixels and takes 16,
// width 4 takes exactly 12.
size_t RowBytes(int width) { return (static_cast<size_t>(width) * 3 + 3) / 4 * 4; }

// FFTW's wisdom from VEXLAR_FFTW_WISDOM around the planning, when it is set, so that a
// later run plans from what an earlier one measured.
const char* WisdomFile() {
  const char* wisdom = std::getenv("VEXLAR_FFTW_WISDOM");
  return wisdom != nullptr && *wisdom != '\0' ? wisdom : nullptr;
}

template <typename Plan>
fftwf_plan Planned(Plan plan) {
  const char* wisdom = WisdomFile();
  if (wisdom != nullptr) fftwf_import_wisdom_from_filename(wisdom);
  fftwf_plan made = plan();
  if (wisdom != nullptr) fftwf_export_wisdom_to_filename(wisdom);
  return made;
}

}  // namespace

bool WriteBitmap(const std::string& path, int width, int height, const Planes& planes) {
  const size_t row = RowBytes(width);
  const auto image = static_cast<uint32_t>(row * static_cast<size_t>(height));
  std::vector<unsigned char> header;
  const auto put = [&header](uint32_t value, int bytes) {
    // Low byte first, whatever the host's byte order, so 0x4D42 becomes the letters BM.
    for (int i = 0; i < bytes; ++i) header.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  put(0x4D42, 2), put(54 + image, 4), put(0, 4), put(54, 4);  // file header
  put(40, 4), put(static_cast<uint32_t>(width), 4), put(static_cast<uint32_t>(height), 4), put(1, 2), put(24, 2);
  put(0, 4), put(image, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
  std::vector<unsigned char> line(row, 0);
  for (int y = 0; y < height && ok; ++y) {
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) line[3 * x + c] = planes[c][static_cast<size_t>(y) * width + x];
    ok = std::fwrite(line.data(), 1, row, file) == row;
  }
  // The file is closed even after a failed write, and a failing close, which may be the first sign
  // of a full disk, counts as failure too.
  return std::fclose(file) == 0 && ok;
}

bool ReadBitmap(const std::string& path, int side, Planes* planes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char header[54];
  bool ok = std::fread(header, 1, sizeof header, file) == sizeof header;
  const size_t row = RowBytes(side);
  std::vector<unsigned char> line(row);
  planes->resize(3);
  for (std::vector<uint8_t>& plane : *planes) plane.resize(static_cast<size_t>(side) * side);
  for (int y = 0; y < side && ok; ++y) {
    ok = std::fread(line.data(), 1, row, file) == row;
    for (int x = 0; x < side; ++x)
      for (int c = 0; c < 3; ++c) (*planes)[c][static_cast<size_t>(y) * side + x] = line[3 * x + c];
  }
  std::fclose(file);
  return ok;
}

template <typename T>
HugePageArray<T>::HugePageArray(size_t count) {
  constexpr size_t kHugePage = size_t{2} << 20;
  // Rounded up to whole 2 MiB pages, as aligned_alloc expects a multiple of the alignment: 1000
  // floats still take 2 MiB.
  const size_t bytes = (count * sizeof(T) + kHugePage - 1) / kHugePage * kHugePage;
  data_ = static_cast<T*>(std::aligned_alloc(kHugePage, bytes));
  if (data_ == nullptr) throw std::bad_alloc();
  madvise(data_, bytes, MADV_HUGEPAGE);
}

template <typename T>
HugePageArray<T>::~HugePageArray() {
  std::free(data_);
}

// The member templates are defined in this source file, so other files can link against these two
// element types only.
template class HugePageArray<float>;
template class HugePageArray<fftwf_complex>;

FftwPipeline::FftwPipeline(int side, long radius)
    : side_(side),
      radius_(radius),
      plane_(static_cast<size_t>(side) * side),
      halfRow_(static_cast<size_t>(side / 2 + 1)),
      spectrum_(halfRow_ * side),
      real_(plane_),
      frequencies_(spectrum_),
      copy_(spectrum_),
      restored_(plane_),
      forward_(Planned([this] {
        // FFTW_MEASURE overwrites the arrays while it times candidates, so planning has to come
        // before any samples are loaded.
        return fftwf_plan_dft_r2c_2d(side_, side_, real_.get(), frequencies_.get(), FFTW_MEASURE | FFTW_DESTROY_INPUT);
      })),
      // The inverse works on a copy of the spectrum, which c2r destroys.
      inverse_(Planned([this] {
        return fftwf_plan_dft_c2r_2d(side_, side_, copy_.get(), restored_.get(), FFTW_MEASURE | FFTW_DESTROY_INPUT);
      })) {}

FftwPipeline::~FftwPipeline() {
  fftwf_destroy_plan(forward_);
  fftwf_destroy_plan(inverse_);
}

bool FftwPipeline::Run(const std::string& input, const std::string& output) {
  if (!ReadBitmap(input, side_, &planes_)) return false;
  for (std::vector<uint8_t>& plane : planes_) LowPass(plane);
  return WriteBitmap(output, side_, side_, planes_);
}

void FftwPipeline::LowPass(std::vector<uint8_t>& plane) {
  float* real = real_.get();
  // Refilled for each plane, since the forward plan may destroy its input.
  for (size_t i = 0; i < plane_; ++i) real[i] = plane[i];
  fftwf_execute(forward_);
  fftwf_complex* spectrum = frequencies_.get();
  const long side = side_, halfRow = static_cast<long>(halfRow_);
  for (long y = 0; y < side; ++y) {
    // Rows past the middle hold negative frequencies: with side 8, row 7 is at distance 1. Columns
    // need no folding, as the half spectrum stops at side / 2.
    const long dy = y <= side / 2 ? y : side - y;
    for (long x = 0; x < halfRow; ++x) {
      // The circle's edge is kept: radius 2 keeps (2, 0), as 4 <= 4, and clears (2, 1), as 5 > 4.
      if (x * x + dy * dy <= radius_ * radius_) continue;
      spectrum[y * halfRow + x][0] = 0.0f;
      spectrum[y * halfRow + x][1] = 0.0f;
    }
  }
  std::memcpy(copy_.get(), spectrum, spectrum_ * sizeof(fftwf_complex));
  fftwf_execute(inverse_);
  const float* restored = restored_.get();
  // FFTW leaves the round trip unscaled, so each sample returns multiplied by side * side.
  const float scale = 1.0f / static_cast<float>(plane_);
  for (size_t i = 0; i < plane_; ++i) {
    const float value = restored[i] * scale;
    // Clamped before the cast, because converting an out-of-range float to a byte is undefined; in
    // between, adding 0.5 rounds to nearest, so 99.6 gives 100.
    plane[i] = value >= 255.0f ? 255 : value <= 0.0f ? 0 : static_cast<uint8_t>(value + 0.5f);
  }
}
