// Gains the host applies to frequency data between the forward and the inverse
// transform: a smooth radius band, stripe masks and notches, multiplied together. The
// gain depends on a coefficient's frequency vector, in cycles per sample along every
// lattice axis, for every kind and layout the forward transform stores; its radius is
// the one the Filter module compares with its bounds.
#pragma once

#include <cstdint>
#include <vector>

#include "filtering/band_shapes.h"
#include "filtering/stripes_and_notches.h"
#include "library/record_kinds.h"
#include "vexlar/records.h"

namespace cli {

struct GainSettings {
  BandShape shape;
  bool hasBand = false;  // a radius band applied by the host (the smooth shapes)
  RadiusBand band;
  std::vector<StripeMask> stripes;
  std::vector<NotchMask> notches;
  // The band's unit of length per sample along each axis: 1 for a band in cycles per
  // sample; a spacing for a band in cycles per physical unit, which an anisotropic
  // spacing makes an ellipse in index space. Stripes and notches stay per sample.
  double spacing[3] = {1.0, 1.0, 1.0};
  // Gains painted on the spectrum, for the plane of the first two axes in grid order (the
  // same in every slice of a volume), already symmetric; empty: none.
  std::vector<float> mask;
  bool empty() const { return !hasBand && stripes.empty() && notches.empty() && mask.empty(); }
};

// How far, in samples along each axis, the gain's kernel reaches (LowPassReach): the
// largest reach of the band's cut-offs, the stripes' spared centre and the notches'
// radii; 0 where none has a known reach (hard edges), infinite for a cut-off of 0.
void GainReach(const GainSettings& settings, double reach[3]);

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

// The gain of every position of a grid, computed one line at a time: a line is the run of
// consecutive positions along the first axis longer than 1, the axis that the packed
// half spectrum halves. Every factor of the gain depends on squared distances that are
// sums of one term per axis, so the terms are tabled once per axis and a line adds its
// constant part to the table of its own axis: no square root, and no function call per
// position but the smooth edges' exponential.
class GainField {
 public:
  GainField(const FrequencyGrid& grid, const GainSettings& settings);
  int64_t lineLength() const { return length_; }
  int64_t lineCount() const { return grid_.count() / length_; }
  // Writes the first `count` gains of line `line` (all lineLength() of them when `count`
  // is negative).
  void Line(int64_t line, float* gains, int64_t count = -1) const;

 private:
  // A squared distance: one table of terms per axis (empty: the axis adds nothing).
  struct SquaredDistance {
    std::vector<double> terms[3];
  };
  void LineDistance(const SquaredDistance& distance, const int64_t at[3], int64_t computed, double* squares) const;

  const FrequencyGrid& grid_;
  const GainSettings& settings_;
  int64_t length_ = 1;
  int axis_ = 0;                           // the axis a line runs along
  SquaredDistance band_;                   // the band's radius, in its units
  SquaredDistance squaredFx_, squaredFy_;  // the stripes' fx^2 and fy^2, per sample
  std::vector<SquaredDistance> notchPeaks_, notchMirrors_;
};

// The gains of the plane of zero z frequency (the first size(0) x size(1) positions),
// in the grid's order, for the gain picture.
std::vector<float> GainPlane(const GainField& field, const FrequencyGrid& grid);

// Multiplies every coefficient of every layer of `record` by its position's gain, in
// place, in every layout the forward transform stores (packed half spectrum and its
// Nyquist values, full complex spectrum, or real coefficients): the host weighs the
// module's output itself rather than a copy, which would double the chain's fresh memory.
// With `plane`, the gains of the plane of zero z frequency are kept there as GainPlane
// gives them, from the same pass. With `source`, a set of the same grid and layers, the
// coefficients weighed are the source's, and `record`'s are overwritten with them: a kept
// transform stays as it was without a copy to weigh.
void ApplyGain(const GainField& field, const FrequencyRecord& record, std::vector<float>* plane = nullptr,
               const FrequencyRecord* source = nullptr);

}  // namespace cli
