/*
 * Turns a frequency record into 8-bit pictures and saves them. WriteSpectrum has
 * MakeSpectrumPictures check the record's geometry, find the layers that hold coefficients and
 * choose between one colour picture and a grey one per layer. LogMagnitudePlane then walks the
 * display positions of a layer and asks LayerSpectrum for the magnitude at each, which hides how
 * the coefficients are stored. The geometry check has to come first, because the index arithmetic
 * relies on the sizes it admits.
 */
#include "magnitude_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "file_identity.h"
#include "lattice_saving.h"

namespace cli {
namespace {

// The transform kinds a frequency record stores: both FFT forms are kind 1, told apart
// by whether a layer carries the packed form's Nyquist values in coefs2.
enum RecordKind : int16_t { kRecordFft = 1, kRecordDct = 2, kRecordDct8 = 3, kRecordFht = 4 };

struct SpectrumPicture {
  int layer = -1;  // the layer shown (0-based), or -1 for the colour picture
  Picture picture;
};

// How one layer's coefficients are stored, and the magnitude at a position.
class LayerSpectrum {
 public:
  LayerSpectrum(const FrequencyRecord& record, int layer) {
    int16_t sizes[3];
    std::memcpy(sizes, record.sizes, sizeof sizes);
    int dims = 0;
    // Axes of size 1 are dropped, so the first axis longer than 1 becomes the halved axis of the
    // packed form. A 1 x 8 x 4 grid becomes 8 x 4 x 1, with the linear index of each position
    // unchanged.
    for (int16_t size : sizes)
      if (size != 1) compact_[dims++] = size;
    for (int axis = dims; axis < 3; ++axis) compact_[axis] = 1;
    main_ = record.coefs[layer];
    nyquist_ = record.coefs2[layer];
    complex_ = record.transformKind == kRecordFft;
  }

  // |X| at the lattice-order linear index of the padded grid.
  double Magnitude(int64_t index) const {
    // The DCT and Hartley kinds store one float per position; the FFT forms store real and
    // imaginary parts side by side, hence the factor 2 below.
    if (!complex_) return std::fabs(main_[index]);
    if (nyquist_ == nullptr) return std::hypot(main_[2 * index], main_[2 * index + 1]);
    // Compaction keeps memory order, so the index splits over the compacted sizes.
    const int64_t a = index % compact_[0];
    const int64_t b = index / compact_[0] % compact_[1];
    const int64_t c = index / compact_[0] / compact_[1];
    const int64_t half = compact_[0] / 2;
    // The packed array holds columns 0 to half - 1 of each row, and column half lies in the
    // separate Nyquist array. On an 8 x 4 grid, index 13 is a = 5, b = 1: it mirrors to column 3
    // of row 3 and reads packed element 3 + 4 * 3 = 15.
    if (a < half) return PackedMagnitude(a + half * (b + compact_[1] * c));
    if (a == half) return NyquistMagnitude(b + compact_[1] * c);
    // X[N0 - a, -b, -c] = conj X[a, b, c]: the same magnitude.
    const int64_t mirroredB = (compact_[1] - b) % compact_[1];
    const int64_t mirroredC = (compact_[2] - c) % compact_[2];
    return PackedMagnitude(compact_[0] - a + half * (mirroredB + compact_[1] * mirroredC));
  }

 private:
  double PackedMagnitude(int64_t k) const { return std::hypot(main_[2 * k], main_[2 * k + 1]); }
  double NyquistMagnitude(int64_t k) const { return std::hypot(nyquist_[2 * k], nyquist_[2 * k + 1]); }

  int64_t compact_[3] = {1, 1, 1};
  const float* main_ = nullptr;
  const float* nyquist_ = nullptr;
  bool complex_ = false;
};

// Clearing the lowest set bit leaves 0 for a power of two: 8 & 7 is 0, while 12 & 11 is 8. Zero
// and negative sizes fail the first test.
bool IsPowerOfTwo(int64_t n) { return n >= 1 && (n & (n - 1)) == 0; }

bool ReadableGeometry(const FrequencyRecord& record, std::string* error) {
  const int16_t kind = record.transformKind;
  int16_t sizes[3];
  std::memcpy(sizes, record.sizes, sizeof sizes);
  for (int16_t size : sizes) {
    // The block DCT takes sides of 1 or a multiple of 8, the other kinds powers of two. Sizes
    // below 1 fail in both cases, so the plane's element count is positive.
    const bool fits = kind == kRecordDct8 ? size == 1 || (size > 0 && size % 8 == 0) : IsPowerOfTwo(size);
    if (kind < kRecordFft || kind > kRecordFht || !fits) {
      *error = "frequency data of kind " + std::to_string(kind) + " on a " + std::to_string(sizes[0]) + " x " +
               std::to_string(sizes[1]) + " x " + std::to_string(sizes[2]) + " grid cannot be shown";
      return false;
    }
  }
  return true;
}

// Log magnitudes of the plane of zero z frequency, in display order.
std::vector<float> LogMagnitudePlane(const FrequencyRecord& record, int layer) {
  const LayerSpectrum spectrum(record, layer);
  const int64_t width = record.sizes[0];
  const int64_t height = record.sizes[1];
  const int16_t kind = record.transformKind;
  const bool centred = kind == kRecordFft || kind == kRecordFht;
  std::vector<float> plane(static_cast<size_t>(width * height));
  for (int64_t y = 0; y < height; ++y) {
    // Moves frequency 0 to the middle of the picture. With height 8, row 4 shows frequency 0 and
    // row 0 shows frequency 4.
    const int64_t ky = centred ? (y + height - height / 2) % height : y;
    for (int64_t x = 0; x < width; ++x) {
      const int64_t kx = centred ? (x + width - width / 2) % width : x;
      // The index has no z term, which selects the plane of zero z frequency. The logarithm of 1 +
      // magnitude keeps a zero coefficient at 0 and stops the largest ones from hiding the rest.
      plane[static_cast<size_t>(x + width * y)] = static_cast<float>(std::log1p(spectrum.Magnitude(kx + width * ky)));
    }
  }
  return plane;
}

// Needs 0 <= value <= largest, so that the result stays within 0 ... 255. An all-zero plane has
// largest 0 and comes out black instead of dividing by zero.
uint8_t Scaled(float value, float largest) {
  return largest > 0.0f ? static_cast<uint8_t>(std::lround(255.0f * value / largest)) : 0;
}

float Largest(const std::vector<float>& values) {
  return values.empty() ? 0.0f : *std::max_element(values.begin(), values.end());
}

Picture GreyPicture(int width, int height, const std::vector<float>& plane) {
  Picture picture(width, height);
  const float largest = Largest(plane);
  for (size_t i = 0; i < plane.size(); ++i) picture.blue[i] = Scaled(plane[i], largest);
  picture.green = picture.blue;
  picture.red = picture.blue;
  return picture;
}

// False with a message when the record holds no coefficients or an unreadable layout.
bool MakeSpectrumPictures(const FrequencyRecord& record, SpectrumStyle style, std::vector<SpectrumPicture>* pictures,
                          std::string* error) {
  pictures->clear();
  if (!ReadableGeometry(record, error)) return false;
  const int width = record.sizes[0];
  const int height = record.sizes[1];
  std::vector<int> layers;
  for (int layer = 0; layer < VX_LAYER_SLOTS; ++layer)
    if (record.coefs[layer] != nullptr) layers.push_back(layer);
  if (layers.empty()) {
    *error = "the frequency data holds no transformed layer";
    return false;
  }
  // Colour needs at least two layers, one of them among the first three. A single layer is shown
  // in grey even when colour was asked for.
  const bool colour = style == SpectrumStyle::Colour && layers.size() > 1 && layers.front() < 3;
  if (!colour) {
    for (int layer : layers) pictures->push_back({layer, GreyPicture(width, height, LogMagnitudePlane(record, layer))});
    return true;
  }
  std::vector<float> channels[3];
  float largest = 0.0f;
  // The common maximum must be complete before any channel is scaled, hence two passes. A fourth
  // layer has no colour channel and does not affect the scale.
  for (int layer : layers) {
    if (layer > 2) continue;
    channels[layer] = LogMagnitudePlane(record, layer);
    largest = std::max(largest, Largest(channels[layer]));
  }
  Picture picture(width, height);
  std::vector<uint8_t>* targets[3] = {&picture.blue, &picture.green, &picture.red};
  // A layer without coefficients left its channel vector empty, so its colour plane is not written
  // here.
  for (int c = 0; c < 3; ++c)
    for (size_t i = 0; i < channels[c].size(); ++i) (*targets[c])[i] = Scaled(channels[c][i], largest);
  pictures->push_back({-1, std::move(picture)});
  return true;
}

}  // namespace

std::string SpectrumLayerPath(const std::string& path, int layer) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "a.b/out" has no extension and becomes
  // "a.b/out-layer1.bmp" for layer 0.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? path.substr(0, dot) : path;
  const std::string extension = hasExtension ? path.substr(dot) : ".bmp";
  return stem + "-layer" + std::to_string(layer + 1) + extension;
}

bool WriteSpectrum(const LibrarySession& session, const FrequencyRecord& record, SpectrumStyle style,
                   const std::string& path, std::string* error) {
  std::vector<SpectrumPicture> pictures;
  if (!MakeSpectrumPictures(record, style, &pictures, error)) {
    *error = path + ": no spectrum picture (" + *error + ")";
    return false;
  }
  // Tested before the first save, so nothing has been written when this fails.
  if (pictures.size() > 1 && path == kStandardStream) {
    *error = "several grey spectrum pictures cannot all go to standard output";
    return false;
  }
  for (const SpectrumPicture& shown : pictures) {
    const std::string target = pictures.size() > 1 ? SpectrumLayerPath(path, shown.layer) : path;
    // Stops at the first failed save; pictures saved before it stay where they are.
    if (!SavePicture(session, shown.picture, target, error)) return false;
  }
  return true;
}

}  // namespace cli
