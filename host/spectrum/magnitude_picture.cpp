#include "spectrum/magnitude_picture.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "files/file_identity.h"
#include "files/output_collisions.h"
#include "filtering/frequency_gain.h"
#include "formats/lattice_saving.h"
#include "formats/picture_formats.h"
#include "spectrum/log_magnitude.h"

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

  // X at the lattice-order linear index of the padded grid.
  std::complex<double> Value(int64_t index) const {
    if (!complex_) return main_[index];
    if (nyquist_ == nullptr) return {main_[2 * index], main_[2 * index + 1]};
    const int64_t a = index % compact_[0];
    const int64_t b = index / compact_[0] % compact_[1];
    const int64_t c = index / compact_[0] / compact_[1];
    const int64_t half = compact_[0] / 2;
    if (a < half) return Pair(main_, a + half * (b + compact_[1] * c));
    if (a == half) return Pair(nyquist_, b + compact_[1] * c);
    const int64_t mirroredB = (compact_[1] - b) % compact_[1];
    const int64_t mirroredC = (compact_[2] - c) % compact_[2];
    return std::conj(Pair(main_, compact_[0] - a + half * (mirroredB + compact_[1] * mirroredC)));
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
  static std::complex<double> Pair(const float* values, int64_t k) { return {values[2 * k], values[2 * k + 1]}; }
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

// Display position x of frequency index kx along an axis of `size` with zero frequency in
// the centre: the inverse of DisplayedIndex's shift.
size_t Centred(int64_t kx, int64_t size) { return static_cast<size_t>((kx + size / 2) % size); }

// The log magnitudes of a stored plane (x fastest), written straight into display order:
// the halves of every row and of the rows swapped for the kinds shown with zero frequency
// in the centre. `stride` is 2 for complex pairs, 1 for real coefficients.
void StoredPlane(const float* stored, int64_t width, int64_t height, int stride, bool centred, float* out) {
  const auto logOf = [stride](const float* from, int64_t count, float* to) {
    if (stride == 2) LogMagnitudeOfPairs(from, static_cast<size_t>(count), to);
    else LogMagnitudeOfReals(from, static_cast<size_t>(count), to);
  };
  if (!centred) return logOf(stored, width * height, out);
  const int64_t left = width / 2;
  const int64_t right = width - left;
  for (int64_t ky = 0; ky < height; ++ky) {
    const float* from = stored + stride * width * ky;
    float* row = out + width * static_cast<int64_t>(Centred(ky, height));
    logOf(from + stride * right, left, row);
    logOf(from, right, row + left);
  }
}

// A packed real spectrum in display order: the stored half of every row and its Nyquist
// column, then the other half of each row from the conjugate symmetry
// X[N0 - a, -b] = conj X[a, b], read back from the stored half of the mirrored row once
// every row has its own.
void PackedPlane(const float* packed, const float* nyquist, int64_t width, int64_t height, float* out) {
  const int64_t half = width / 2;
  std::vector<float> edge(static_cast<size_t>(height));
  LogMagnitudeOfPairs(nyquist, edge.size(), edge.data());
  for (int64_t ky = 0; ky < height; ++ky) {
    float* row = out + width * static_cast<int64_t>(Centred(ky, height));
    LogMagnitudeOfPairs(packed + 2 * half * ky, static_cast<size_t>(half), row + Centred(0, width));
    row[Centred(half, width)] = edge[static_cast<size_t>(ky)];
  }
  // kx = half + 1 ... width - 1 lands at kx + half - width, ascending, from the mirrored
  // row's kx' = width - kx, which sits at kx' + half there.
  const int64_t count = width - half - 1;
  for (int64_t ky = 0; ky < height; ++ky) {
    float* left = out + width * static_cast<int64_t>(Centred(ky, height)) + (2 * half + 1 - width);
    const float* mirrored = out + width * static_cast<int64_t>(Centred((height - ky) % height, height)) + half;
    for (int64_t k = 0; k < count; ++k) left[k] = mirrored[count - k];
  }
}

}  // namespace

std::vector<float> LogMagnitudePlane(const FrequencyRecord& record, int layer) {
  const int64_t width = record.sizes[0];
  const int64_t height = record.sizes[1];
  // A single column with more axes is stored with its axes moved up: the plain path.
  if (width == 1 && (height != 1 || record.sizes[2] != 1)) return PlainLogMagnitudePlane(record, layer);
  const size_t count = static_cast<size_t>(width * height);
  const float* main = record.coefs[layer];
  const float* nyquist = record.coefs2[layer];
  const int16_t kind = record.transformKind;
  std::vector<float> plane(count);
  if (kind == kRecordFft && nyquist != nullptr) PackedPlane(main, nyquist, width, height, plane.data());
  else
    StoredPlane(main, width, height, kind == kRecordFft ? 2 : 1, kind == kRecordFft || kind == kRecordFht,
                plane.data());
  return plane;
}

namespace {

DisplayRange RangeOrOwn(const DisplayRange* range, double clip, const std::vector<const std::vector<float>*>& planes) {
  return range != nullptr ? *range : PercentileRange(planes, clip);
}

Picture GreyPicture(int width, int height, const std::vector<float>& plane, const DisplayRange& range) {
  Picture picture(width, height);
  GreyLevels(plane.data(), plane.size(), range, picture.blue.data());
  picture.green = picture.blue;
  picture.red = picture.blue;
  return picture;
}

// False with a message when the record holds no coefficients or an unreadable layout.
// `known` holds the layers' log magnitudes when the caller has them already.
bool MakeSpectrumPictures(const FrequencyRecord& record, SpectrumStyle style, const DisplayRange* range,
                          const SpectrumScaling& scaling, const LogMagnitudes* known,
                          std::vector<SpectrumPicture>* pictures, std::string* error) {
  pictures->clear();
  const double clip = scaling.clip;
  LogMagnitudes own;
  if (known == nullptr) {
    if (!MakeLogMagnitudes(record, &own, error)) return false;
    if (scaling.linear) ToLinearMagnitudes(&own);
    known = &own;
  }
  const int width = record.sizes[0];
  const int height = record.sizes[1];
  const std::vector<int>& layers = known->layers;
  const bool colour = style == SpectrumStyle::Colour && layers.size() > 1 && layers.front() < 3;
  if (!colour) {
    for (size_t i = 0; i < layers.size(); ++i) {
      const std::vector<float>& plane = known->planes[i];
      pictures->push_back({layers[i], GreyPicture(width, height, plane, RangeOrOwn(range, clip, {&plane}))});
    }
    return true;
  }
  const std::vector<float>* channels[3] = {nullptr, nullptr, nullptr};
  std::vector<const std::vector<float>*> shown;
  for (size_t i = 0; i < layers.size(); ++i) {
    if (layers[i] > 2) continue;
    channels[layers[i]] = &known->planes[i];
    shown.push_back(&known->planes[i]);
  }
  const DisplayRange used = RangeOrOwn(range, clip, shown);
  Picture picture(width, height);
  std::vector<uint8_t>* targets[3] = {&picture.blue, &picture.green, &picture.red};
  for (int c = 0; c < 3; ++c)
    if (channels[c] != nullptr) GreyLevels(channels[c]->data(), channels[c]->size(), used, targets[c]->data());
  pictures->push_back({-1, std::move(picture)});
  return true;
}

// Floor division, for positions left of or above the centre.
int64_t FloorDivide(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The centre (zero frequency) enlarged `zoom` times, each source pixel a block.
void Zoom(const FrequencyRecord& record, int zoom, Picture* picture) {
  if (zoom <= 1) return;
  const bool centred = record.transformKind == kRecordFft || record.transformKind == kRecordFht;
  const int64_t cx = centred ? picture->width / 2 : 0, cy = centred ? picture->height / 2 : 0;
  Picture zoomed(picture->width, picture->height);
  for (int y = 0; y < picture->height; ++y)
    for (int x = 0; x < picture->width; ++x) {
      const auto sx = static_cast<int>(cx + FloorDivide(x - cx, zoom));
      const auto sy = static_cast<int>(cy + FloorDivide(y - cy, zoom));
      const size_t from = picture->Index(sx, sy);
      zoomed.Set(x, y, picture->blue[from], picture->green[from], picture->red[from]);
    }
  *picture = std::move(zoomed);
}

// A red ring of radius 6 pixels about every mark and its mirror, where they are in the picture.
void Mark(const FrequencyRecord& record, const SpectrumView& view, Picture* picture) {
  const bool centred = record.transformKind == kRecordFft || record.transformKind == kRecordFht;
  const double w = picture->width, h = picture->height;
  const double cx = centred ? static_cast<double>(picture->width / 2) : 0.0;
  const double cy = centred ? static_cast<double>(picture->height / 2) : 0.0;
  for (const auto& mark : view.marks)
    for (int sign : {1, -1}) {
      if (!centred && sign < 0) continue;
      // The DCT kinds show k / (2N) at position k.
      const double fx = centred ? sign * mark.first : 2.0 * std::fabs(mark.first);
      const double fy = centred ? sign * mark.second : 2.0 * std::fabs(mark.second);
      const double x = cx + fx * w * view.zoom, y = cy + fy * h * view.zoom;
      for (int step = 0; step < 96; ++step) {
        const double turn = 2.0 * 3.14159265358979323846 * step / 96.0;
        const auto px = static_cast<int64_t>(std::lround(x + 6.0 * std::cos(turn)));
        const auto py = static_cast<int64_t>(std::lround(y + 6.0 * std::sin(turn)));
        if (px >= 0 && py >= 0 && px < picture->width && py < picture->height)
          picture->Set(static_cast<int>(px), static_cast<int>(py), 0, 0, 255);
      }
    }
}

// Writes a shown picture in the format of its extension: a bitmap through LatticeSaver, as
// also for standard output and names without an extension; the other formats get a
// grey file when the picture is grey.
bool WriteShown(const LibrarySession& session, const Picture& picture, bool grey, const std::string& path,
                std::string* error) {
  const PictureFormat* format = FormatOfExtension(path);
  if (format == nullptr || format->fromBytes) return SavePicture(session, picture, path, error);
  Raster raster;
  raster.width = picture.width;
  raster.height = picture.height;
  raster.colour = !grey;
  for (const std::vector<uint8_t>* channel : {&picture.blue, &picture.green, &picture.red}) {
    raster.planes.emplace_back(channel->begin(), channel->end());
    if (grey) break;
  }
  return WritePicture(session, raster, *format, PictureWriteSettings(), path, error);
}

}  // namespace

void ToLinearMagnitudes(LogMagnitudes* magnitudes) {
  for (std::vector<float>& plane : magnitudes->planes)
    for (float& value : plane) value = std::expm1(value);
}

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

std::vector<float> PartPlane(const FrequencyRecord& record, int layer, SpectrumPart part) {
  if (part == SpectrumPart::Magnitude) return MagnitudePlane(record, layer);
  const LayerSpectrum spectrum(record, layer);
  const int64_t width = record.sizes[0];
  const int64_t height = record.sizes[1];
  const size_t step = part == SpectrumPart::Complex ? 2 : 1;
  std::vector<float> plane(static_cast<size_t>(width * height) * step);
  for (int64_t y = 0; y < height; ++y)
    for (int64_t x = 0; x < width; ++x) {
      const std::complex<double> value = spectrum.Value(DisplayedIndex(record, x, y));
      float* out = plane.data() + static_cast<size_t>(x + width * y) * step;
      switch (part) {
        case SpectrumPart::Phase: out[0] = static_cast<float>(std::arg(value)); break;
        case SpectrumPart::Real: out[0] = static_cast<float>(value.real()); break;
        case SpectrumPart::Imag: out[0] = static_cast<float>(value.imag()); break;
        default: out[0] = static_cast<float>(value.real()); out[1] = static_cast<float>(value.imag());
      }
    }
  return plane;
}

std::vector<float> PlainLogMagnitudePlane(const FrequencyRecord& record, int layer) {
  std::vector<float> plane = MagnitudePlane(record, layer);
  for (float& value : plane) value = std::log1p(value);
  return plane;
}

bool MakeLogMagnitudes(const FrequencyRecord& record, LogMagnitudes* magnitudes, std::string* error) {
  magnitudes->layers.clear();
  magnitudes->planes.clear();
  if (!CheckShowable(record, error)) return false;
  magnitudes->layers = TransformedLayers(record);
  if (magnitudes->layers.empty()) {
    *error = "the frequency data holds no transformed layer";
    return false;
  }
  for (int layer : magnitudes->layers) magnitudes->planes.push_back(LogMagnitudePlane(record, layer));
  return true;
}

DisplayRange SpectrumRange(const LogMagnitudes& magnitudes, double clip) {
  std::vector<const std::vector<float>*> shown;
  for (const std::vector<float>& plane : magnitudes.planes) shown.push_back(&plane);
  return PercentileRange(shown, clip);
}

bool WriteSpectrum(const LibrarySession& session, const FrequencyRecord& record, SpectrumStyle style,
                   const DisplayRange* range, const SpectrumScaling& scaling, const LogMagnitudes* known,
                   const SpectrumView& view, const std::string& path, std::string* error) {
  std::vector<SpectrumPicture> pictures;
  if (!MakeSpectrumPictures(record, style, range, scaling, known, &pictures, error)) {
    *error = path + ": no spectrum picture (" + *error + ")";
    return false;
  }
  if (pictures.size() > 1 && path == kStandardStream) {
    *error = "several grey spectrum pictures cannot all go to standard output";
    return false;
  }
  for (SpectrumPicture& shown : pictures) {
    Zoom(record, view.zoom, &shown.picture);
    Mark(record, view, &shown.picture);
    const std::string target = pictures.size() > 1 ? SpectrumLayerPath(path, shown.layer) : path;
    const bool grey = shown.layer >= 0;
    if (!WriteShown(session, shown.picture, grey, target, error)) return false;
  }
  return true;
}

bool DrawSpectrum(const FrequencyRecord& record, SpectrumStyle style, const SpectrumScaling& scaling, Picture* picture,
                  std::string* error) {
  std::vector<SpectrumPicture> pictures;
  if (!MakeSpectrumPictures(record, style, nullptr, scaling, nullptr, &pictures, error)) return false;
  *picture = std::move(pictures.front().picture);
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
  return WriteShown(session, picture, true, path, error);
}

}  // namespace cli
