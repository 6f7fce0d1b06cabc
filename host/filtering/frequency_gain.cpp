/*
 * Derives a frequency for each index along each axis of a transform's grid, computes real gains
 * from those frequencies, and multiplies the coefficients by them. FrequencyGrid::Build has to
 * succeed first, because GainField tables its squared distances from the grid when it is
 * constructed. GainField keeps references to the grid and the settings, so both must outlive it
 * unchanged. GainPlane and ApplyGain both take their gains from GainField::Line, so the picture
 * and the weighed data agree. Line is const and keeps its scratch per thread, which lets the
 * ranges in ApplyGain share one field.
 */
#include "filtering/frequency_gain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "filtering/parallel_ranges.h"

namespace cli {
namespace {

// Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0, but 6 & 5 is 4. The
// value 1 passes, so a flat axis is accepted; the first test keeps out 0 and negative sizes.
bool IsPowerOfTwo(int64_t n) { return n >= 1 && (n & (n - 1)) == 0; }

std::vector<double> AxisFrequencies(int16_t kind, int64_t size) {
  std::vector<double> frequencies(static_cast<size_t>(size));
  for (int64_t k = 0; k < size; ++k) {
    double f = 0.0;
    if (kind == kRecordDct) f = static_cast<double>(k) / (2.0 * static_cast<double>(size));
    else if (kind == kRecordDct8) f = static_cast<double>(k % 8) / 16.0;
    else f = static_cast<double>(2 * k > size ? k - size : k) / static_cast<double>(size);
    frequencies[static_cast<size_t>(k)] = size == 1 ? 0.0 : f;
  }
  return frequencies;
}

void ScaleComplex(const float* from, float gain, float* to) {
  to[0] = from[0] * gain;
  to[1] = from[1] * gain;
}

// The arrays of one layer.
struct LayerArrays {
  float* main;
  // Null unless the spectrum is packed; for complex data this alone tells half lines from full
  // ones.
  float* nyquist;
};

// One line of a layer weighed from `from` into `to`, which may be the same arrays: the
// packed form holds half the line and its Nyquist value.
void ApplyLine(const float* gains, int64_t line, int64_t length, bool complex, const LayerArrays& from,
               const LayerArrays& to) {
  if (complex && from.nyquist != nullptr) {
    const int64_t half = length / 2;
    const int64_t start = 2 * half * line;
    for (int64_t k = 0; k < half; ++k) ScaleComplex(from.main + start + 2 * k, gains[k], to.main + start + 2 * k);
    ScaleComplex(from.nyquist + 2 * line, gains[half], to.nyquist + 2 * line);
  } else if (complex) {
    const int64_t start = 2 * length * line;
    for (int64_t k = 0; k < length; ++k) ScaleComplex(from.main + start + 2 * k, gains[k], to.main + start + 2 * k);
  } else {
    const int64_t start = length * line;
    for (int64_t k = 0; k < length; ++k) to.main[start + k] = from.main[start + k] * gains[k];
  }
}

// Empty slots are dropped and the order of the others is kept, so an index into the result is not
// a slot number.
std::vector<LayerArrays> LayersOf(const FrequencyRecord& record) {
  float* coefs[VX_LAYER_SLOTS];
  float* seconds[VX_LAYER_SLOTS];
  std::memcpy(coefs, record.coefs, sizeof coefs);
  std::memcpy(seconds, record.coefs2, sizeof seconds);
  std::vector<LayerArrays> layers;
  for (int layer = 0; layer < VX_LAYER_SLOTS; ++layer)
    if (coefs[layer] != nullptr) layers.push_back({coefs[layer], seconds[layer]});
  return layers;
}

// The terms of a squared distance along one axis: the square of `offset`(frequency).
template <typename Offset>
std::vector<double> AxisTerms(const FrequencyGrid& grid, int axis, Offset offset) {
  std::vector<double> terms(static_cast<size_t>(grid.size(axis)));
  for (int64_t k = 0; k < grid.size(axis); ++k) terms[static_cast<size_t>(k)] = offset(grid.At(axis, k));
  return terms;
}

}  // namespace

void GainReach(const GainSettings& settings, double reach[3]) {
  double bandReach = 0.0;
  if (settings.hasBand) {
    // A lower bound of 0 cuts nothing and adds no reach, whereas an upper bound of 0 is a real
    // cut-off; only a negative upper bound means none.
    if (settings.band.lower > 0.0) bandReach = LowPassReach(settings.shape, settings.band.lower);
    if (settings.band.upper >= 0.0) bandReach = std::max(bandReach, LowPassReach(settings.shape, settings.band.upper));
  }
  double maskReach = 0.0;
  if (!settings.stripes.empty()) maskReach = LowPassReach(settings.shape, kStripeSparedRadius);
  for (const NotchMask& notch : settings.notches) maskReach = std::max(maskReach, LowPassReach(settings.shape, notch.radius));
  // The band's reach is a length in the band's units, so dividing by the spacing gives samples: 6
  // units at a spacing of 2 are 3 samples. The masks' reach is already in samples.
  for (int axis = 0; axis < 3; ++axis) reach[axis] = std::max(bandReach / settings.spacing[axis], maskReach);
}

bool IsTransformGrid(const FrequencyRecord& record) {
  const int16_t kind = record.transformKind;
  if (kind < kRecordFft || kind > kRecordFht) return false;
  int16_t sizes[3];
  std::memcpy(sizes, record.sizes, sizeof sizes);
  for (int16_t size : sizes) {
    // The test for a positive size matters because 0 % 8 is 0 as well.
    const bool fits = kind == kRecordDct8 ? size == 1 || (size > 0 && size % 8 == 0) : IsPowerOfTwo(size);
    if (!fits) return false;
  }
  return true;
}

bool FrequencyGrid::Build(const FrequencyRecord& record) {
  // Checked before any member is written, so a refused record leaves the grid as it was.
  if (!IsTransformGrid(record)) return false;
  const int16_t kind = record.transformKind;
  int16_t sizes[3];
  std::memcpy(sizes, record.sizes, sizeof sizes);
  for (int axis = 0; axis < 3; ++axis) {
    sizes_[axis] = sizes[axis];
    frequencies_[axis] = AxisFrequencies(kind, sizes[axis]);
  }
  signed_ = kind == kRecordFft || kind == kRecordFht;
  return true;
}

GainField::GainField(const FrequencyGrid& grid, const GainSettings& settings) : grid_(grid), settings_(settings) {
  // Stops at the first axis longer than 1: a grid of 1 x 64 x 4 gives lines of 64 along axis 1. If
  // every axis has size 1, the length stays 1 and the axis is 2.
  for (int axis = 0; axis < 3 && length_ == 1; ++axis) length_ = grid.size(axis);
  axis_ = grid.size(0) > 1 ? 0 : grid.size(1) > 1 ? 1 : 2;
  const bool signedFrequencies = grid.signedFrequencies();
  for (int axis = 0; axis < 3; ++axis) {
    const double spacing = settings.spacing[axis];
    if (settings.hasBand)
      band_.terms[axis] = AxisTerms(grid, axis, [spacing](double f) { return f / spacing * (f / spacing); });
    // Stripes and notches lie in the plane of the first two axes.
    if (axis < 2 && !settings.stripes.empty())
      (axis == 0 ? squaredFx_ : squaredFy_).terms[axis] = AxisTerms(grid, axis, [](double f) { return f * f; });
  }
  for (const NotchMask& notch : settings.notches) {
    SquaredDistance peak, mirror;
    for (int axis = 0; axis < 2; ++axis) {
      peak.terms[axis] =
          AxisTerms(grid, axis, [&](double f) { return NotchTerm(notch, signedFrequencies, false, axis, f); });
      // For kinds without negative frequencies the mirror's tables stay empty, and LineDistance
      // then yields zeros for it; WeighByNotch is given the same flag.
      if (signedFrequencies)
        mirror.terms[axis] =
            AxisTerms(grid, axis, [&](double f) { return NotchTerm(notch, signedFrequencies, true, axis, f); });
    }
    notchPeaks_.push_back(std::move(peak));
    notchMirrors_.push_back(std::move(mirror));
  }
}

// The entry of `at` for the line's own axis is not read. An empty table along that axis, as
// stripes have when lines run along z, makes the distance constant over the line.
void GainField::LineDistance(const SquaredDistance& distance, const int64_t at[3], int64_t computed,
                             double* squares) const {
  double constant = 0.0;
  for (int axis = 0; axis < 3; ++axis)
    if (axis != axis_ && !distance.terms[axis].empty()) constant += distance.terms[axis][static_cast<size_t>(at[axis])];
  const std::vector<double>& along = distance.terms[axis_];
  if (along.empty()) std::fill(squares, squares + computed, constant);
  else
    for (int64_t a = 0; a < computed; ++a) squares[a] = constant + along[static_cast<size_t>(a)];
}

void GainField::Line(int64_t line, float* gains, int64_t count) const {
  // The line runs along the first axis longer than 1; the axes before it have size 1.
  int64_t at[3] = {0, 0, 0};
  if (axis_ == 0) {
    at[1] = line % grid_.size(1);
    at[2] = line / grid_.size(1);
  } else if (axis_ == 1) {
    at[2] = line;
  }
  const bool signedFrequencies = grid_.signedFrequencies();
  // Bands and stripe masks see |fx| only: on a line along x, position N - a repeats a.
  const bool mirrored = signedFrequencies && axis_ == 0 && settings_.notches.empty() && settings_.mask.empty();
  const int64_t wanted = count < 0 ? length_ : std::min(count, length_);
  const int64_t computed = mirrored ? std::min(length_ / 2 + 1, wanted) : wanted;
  // Scratch of this thread, kept between lines.
  thread_local std::vector<double> scratch;
  // Refilled for each line, since the gains are a running product that starts at 1. The pointers
  // below are taken after this call because it may reallocate.
  scratch.assign(3 * static_cast<size_t>(computed), 1.0);
  double* const gain = scratch.data();
  double* const first = gain + computed;
  double* const second = first + computed;
  const BandShape& shape = settings_.shape;
  if (settings_.hasBand) {
    LineDistance(band_, at, computed, first);
    WeighByRadiusBand(shape, settings_.band, first, computed, gain);
  }
  if (!settings_.stripes.empty()) {
    LineDistance(squaredFx_, at, computed, first);
    LineDistance(squaredFy_, at, computed, second);
    for (const StripeMask& stripe : settings_.stripes)
      for (int64_t a = 0; a < computed; ++a) gain[a] *= StripeGain(shape, stripe, first[a], second[a]);
  }
  for (size_t n = 0; n < settings_.notches.size(); ++n) {
    LineDistance(notchPeaks_[n], at, computed, first);
    LineDistance(notchMirrors_[n], at, computed, second);
    WeighByNotch(shape, settings_.notches[n], signedFrequencies, first, second, computed, gain);
  }
  for (int64_t a = 0; a < computed; ++a) gains[a] = static_cast<float>(gain[a]);
  // With length 8, positions 0 to 4 are computed and 5, 6, 7 copy 3, 2, 1. The source index is
  // below length / 2, so it is already written.
  for (int64_t a = computed; a < wanted; ++a) gains[a] = gains[length_ - a];
  if (settings_.mask.empty()) return;
  for (int64_t a = 0; a < wanted; ++a) {
    at[axis_] = a;
    // The z index takes no part, so each slice gets the same painted gains. The mask needs size(0)
    // x size(1) entries.
    gains[a] *= settings_.mask[static_cast<size_t>(at[0] + grid_.size(0) * at[1])];
  }
}

std::vector<float> GainPlane(const GainField& field, const FrequencyGrid& grid) {
  const auto planeSize = static_cast<size_t>(grid.size(0) * grid.size(1));
  std::vector<float> line(static_cast<size_t>(field.lineLength()));
  std::vector<float> plane;
  for (int64_t k = 0; plane.size() < planeSize; ++k) {
    field.Line(k, line.data());
    plane.insert(plane.end(), line.begin(), line.end());
  }
  // Trims the excess when the first two axes have size 1: the plane is then one value, but the
  // first line runs along z.
  plane.resize(planeSize);
  return plane;
}

void ApplyGain(const GainField& field, const FrequencyRecord& record, std::vector<float>* plane,
               const FrequencyRecord* source) {
  const std::vector<LayerArrays> layers = LayersOf(record);
  // Layers are paired by position in these lists, so the source must fill as many slots as the
  // record, in the same order and layout.
  const std::vector<LayerArrays> sources = source != nullptr ? LayersOf(*source) : layers;
  const bool complex = record.transformKind == kRecordFft;
  const int64_t lines = field.lineCount();
  const int64_t length = field.lineLength();
  int64_t planeSize = 0;
  if (plane != nullptr) {
    int16_t sizes[3];
    std::memcpy(sizes, record.sizes, sizeof sizes);
    planeSize = int64_t{sizes[0]} * sizes[1];
    // Sized before the ranges start, so they write into fixed storage.
    plane->assign(static_cast<size_t>(planeSize), 0.0f);
  }
  // The packed half spectrum weighs only the first half of a line and its Nyquist value.
  const bool packed = complex && !layers.empty() && layers.front().nyquist != nullptr;
  const int64_t weighed = packed ? length / 2 + 1 : length;
  ForEachRange(lines, lines * length, [&](int64_t first, int64_t end) {
    std::vector<float> gains(static_cast<size_t>(length));
    for (int64_t line = first; line < end; ++line) {
      // A line inside the plane needs its full length for the picture, even where the packed data
      // uses only half + 1 gains.
      field.Line(line, gains.data(), line * length < planeSize ? length : weighed);
      for (size_t layer = 0; layer < layers.size(); ++layer)
        ApplyLine(gains.data(), line, length, complex, sources[layer], layers[layer]);
      // Lines of the plane are its consecutive runs; each range writes only its own.
      const int64_t start = line * length;
      if (start < planeSize)
        std::memcpy(plane->data() + start, gains.data(), static_cast<size_t>(std::min(length, planeSize - start)) * 4);
    }
  });
}

}  // namespace cli
