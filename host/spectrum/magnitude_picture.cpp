#include "spectrum/magnitude_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "files/file_identity.h"
#include "files/output_collisions.h"
#include "filtering/frequency_gain.h"
#include "formats/lattice_saving.h"

namespace cli {
namespace {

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
    for (int16_t size : sizes)
      if (size != 1) compact_[dims++] = size;
    for (int axis = dims; axis < 3; ++axis) compact_[axis] = 1;
    main_ = record.coefs[layer];
    nyquist_ = record.coefs2[layer];
    complex_ = record.transformKind == kRecordFft;
  }

  // |X| at the lattice-order linear index of the padded grid.
  double Magnitude(int64_t index) const {
    if (!complex_) return std::fabs(main_[index]);
    if (nyquist_ == nullptr) return std::hypot(main_[2 * index], main_[2 * index + 1]);
    // Compaction keeps memory order, so the index splits over the compacted sizes.
    const int64_t a = index % compact_[0];
    const int64_t b = index / compact_[0] % compact_[1];
    const int64_t c = index / compact_[0] / compact_[1];
    const int64_t half = compact_[0] / 2;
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

std::vector<int> TransformedLayers(const FrequencyRecord& record) {
  std::vector<int> layers;
  for (int layer = 0; layer < VX_LAYER_SLOTS; ++layer)
    if (record.coefs[layer] != nullptr) layers.push_back(layer);
  return layers;
}

std::vector<float> LogMagnitudePlane(const FrequencyRecord& record, int layer) {
  std::vector<float> plane = MagnitudePlane(record, layer);
  for (float& value : plane) value = static_cast<float>(std::log1p(value));
  return plane;
}

DisplayRange RangeOrOwn(const DisplayRange* range, double clip, const std::vector<const std::vector<float>*>& planes) {
  return range != nullptr ? *range : PercentileRange(planes, clip);
}

Picture GreyPicture(int width, int height, const std::vector<float>& plane, const DisplayRange& range) {
  Picture picture(width, height);
  for (size_t i = 0; i < plane.size(); ++i) picture.blue[i] = GreyLevel(plane[i], range);
  picture.green = picture.blue;
  picture.red = picture.blue;
  return picture;
}

// False with a message when the record holds no coefficients or an unreadable layout.
bool MakeSpectrumPictures(const FrequencyRecord& record, SpectrumStyle style, const DisplayRange* range, double clip,
                          std::vector<SpectrumPicture>* pictures, std::string* error) {
  pictures->clear();
  if (!CheckShowable(record, error)) return false;
  const int width = record.sizes[0];
  const int height = record.sizes[1];
  const std::vector<int> layers = TransformedLayers(record);
  if (layers.empty()) {
    *error = "the frequency data holds no transformed layer";
    return false;
  }
  const bool colour = style == SpectrumStyle::Colour && layers.size() > 1 && layers.front() < 3;
  if (!colour) {
    for (int layer : layers) {
      const std::vector<float> plane = LogMagnitudePlane(record, layer);
      pictures->push_back({layer, GreyPicture(width, height, plane, RangeOrOwn(range, clip, {&plane}))});
    }
    return true;
  }
  std::vector<float> channels[3];
  std::vector<const std::vector<float>*> shown;
  for (int layer : layers) {
    if (layer > 2) continue;
    channels[layer] = LogMagnitudePlane(record, layer);
    shown.push_back(&channels[layer]);
  }
  const DisplayRange used = RangeOrOwn(range, clip, shown);
  Picture picture(width, height);
  std::vector<uint8_t>* targets[3] = {&picture.blue, &picture.green, &picture.red};
  for (int c = 0; c < 3; ++c)
    for (size_t i = 0; i < channels[c].size(); ++i) (*targets[c])[i] = GreyLevel(channels[c][i], used);
  pictures->push_back({-1, std::move(picture)});
  return true;
}

}  // namespace


bool CheckShowable(const FrequencyRecord& record, std::string* error) {
  if (IsTransformGrid(record)) return true;
  int16_t sizes[3];
  std::memcpy(sizes, record.sizes, sizeof sizes);
  *error = "frequency data of kind " + std::to_string(record.transformKind) + " on a " + std::to_string(sizes[0]) +
           " x " + std::to_string(sizes[1]) + " x " + std::to_string(sizes[2]) + " grid cannot be shown";
  return false;
}

int64_t DisplayedIndex(const FrequencyRecord& record, int64_t x, int64_t y) {
  const int64_t width = record.sizes[0];
  const int64_t height = record.sizes[1];
  const int16_t kind = record.transformKind;
  if (kind != kRecordFft && kind != kRecordFht) return x + width * y;
  const int64_t kx = (x + width - width / 2) % width;
  const int64_t ky = (y + height - height / 2) % height;
  return kx + width * ky;
}

std::vector<float> MagnitudePlane(const FrequencyRecord& record, int layer) {
  const LayerSpectrum spectrum(record, layer);
  const int64_t width = record.sizes[0];
  const int64_t height = record.sizes[1];
  std::vector<float> plane(static_cast<size_t>(width * height));
  for (int64_t y = 0; y < height; ++y)
    for (int64_t x = 0; x < width; ++x)
      plane[static_cast<size_t>(x + width * y)] =
          static_cast<float>(spectrum.Magnitude(DisplayedIndex(record, x, y)));
  return plane;
}

bool SpectrumRange(const FrequencyRecord& record, double clip, DisplayRange* range, std::string* error) {
  if (!CheckShowable(record, error)) return false;
  std::vector<std::vector<float>> planes;
  for (int layer : TransformedLayers(record)) planes.push_back(LogMagnitudePlane(record, layer));
  std::vector<const std::vector<float>*> shown;
  for (const std::vector<float>& plane : planes) shown.push_back(&plane);
  *range = PercentileRange(shown, clip);
  return true;
}

bool WriteSpectrum(const LibrarySession& session, const FrequencyRecord& record, SpectrumStyle style,
                   const DisplayRange* range, double clip, const std::string& path, std::string* error) {
  std::vector<SpectrumPicture> pictures;
  if (!MakeSpectrumPictures(record, style, range, clip, &pictures, error)) {
    *error = path + ": no spectrum picture (" + *error + ")";
    return false;
  }
  if (pictures.size() > 1 && path == kStandardStream) {
    *error = "several grey spectrum pictures cannot all go to standard output";
    return false;
  }
  for (const SpectrumPicture& shown : pictures) {
    const std::string target = pictures.size() > 1 ? SpectrumLayerPath(path, shown.layer) : path;
    if (!SavePicture(session, shown.picture, target, error)) return false;
  }
  return true;
}

bool WriteGainPicture(const LibrarySession& session, const FrequencyRecord& record, const std::vector<float>& gain,
                      const std::string& path, std::string* error) {
  const int width = record.sizes[0];
  const int height = record.sizes[1];
  Picture picture(width, height);
  const DisplayRange unit{0.0f, 1.0f};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.blue[picture.Index(x, y)] = GreyLevel(gain[static_cast<size_t>(DisplayedIndex(record, x, y))], unit);
  picture.green = picture.blue;
  picture.red = picture.blue;
  return SavePicture(session, picture, path, error);
}

}  // namespace cli
