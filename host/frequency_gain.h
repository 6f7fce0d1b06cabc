// Gains the host applies to frequency data between the forward and the inverse
// transform: a smooth radius band, stripe masks and notches, multiplied together. The
// gain depends on a coefficient's frequency vector, in cycles per sample along every
// lattice axis, for every kind and layout the forward transform stores; its radius is
// the one the Filter module compares with its bounds.
#pragma once

#include <cstdint>
#include <vector>

#include "band_shapes.h"
#include "vexlar/records.h"
#include "stripes_and_notches.h"

namespace cli {

// The transform kinds a frequency record stores: both FFT forms are kind 1, told apart
// by whether a layer carries the packed form's Nyquist values in coefs2.
enum RecordKind : int16_t { kRecordFft = 1, kRecordDct = 2, kRecordDct8 = 3, kRecordFht = 4 };

struct GainSettings {
  BandShape shape;
  bool hasBand = false;  // a radius band applied by the host (the smooth shapes)
  RadiusBand band;
  std::vector<StripeMask> stripes;
  std::vector<NotchMask> notches;
  bool empty() const { return !hasBand && stripes.empty() && notches.empty(); }
};

// True when the record's kind is one of the forward transform's and its sizes suit it
// (powers of two; 1 or multiples of 8 for the block DCT).
bool IsTransformGrid(const FrequencyRecord& record);

// The frequency of every position of a record's padded grid (lattice order, axis 0
// fastest). An axis of size N holds k / N for the FFT and the Hartley kinds (k - N above
// N/2), k / (2N) for the DCT and (k mod 8) / 16 for the block DCT.
class FrequencyGrid {
 public:
  // False when the record's kind or sizes are not those of a forward transform.
  bool Build(const FrequencyRecord& record);
  int64_t size(int axis) const { return sizes_[axis]; }
  int64_t count() const { return sizes_[0] * sizes_[1] * sizes_[2]; }
  bool signedFrequencies() const { return signed_; }
  // The frequency along `axis` of index `k`.
  double At(int axis, int64_t k) const { return frequencies_[axis][static_cast<size_t>(k)]; }

 private:
  int64_t sizes_[3] = {1, 1, 1};
  std::vector<double> frequencies_[3];
  bool signed_ = true;
};

// The gain of every position of the grid, in the grid's order.
std::vector<float> GainTable(const FrequencyGrid& grid, const GainSettings& settings);

// Multiplies every coefficient of every layer of `record` by its position's gain, in
// each layer's own layout (packed half spectrum and its Nyquist values, full complex
// spectrum, or real coefficients). The record's arrays must be writable.
void ApplyGain(const FrequencyGrid& grid, const std::vector<float>& gain, const FrequencyRecord& record);

}  // namespace cli
