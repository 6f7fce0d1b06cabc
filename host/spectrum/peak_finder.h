// Periodic noise found in a picture: the peaks of its spectrum that stand well above the
// spectrum around them. A picture is searched as one grey plane (the mean of its colour
// layers), its mean taken away and a Hann window laid over it so that its edges leave no
// cross of leakage on the spectrum's axes; the forward transform then pads it with zeros
// to its grid, which only samples the same spectrum more finely. On the log magnitude
// log(1 + |X|) of that spectrum a peak is a local maximum (its 3 x 3 neighbours lower)
// beyond a low-frequency radius, where a picture's own content is strong; its strength is
// its height in dB above the background, the median of the log magnitudes in a square
// around it without the peak's own lobe. A median follows a spectrum's smooth fall with
// the radius and its streaks along the directions of a picture's edges, so that a
// photograph's own texture stays below the default threshold.
//
// Frequencies are in cycles per pixel along the picture's x (columns, rightwards) and y
// (rows, downwards), as --notch takes them; a real picture's spectrum holds each peak
// twice, at (fx, fy) and (-fx, -fy), and the pair is listed once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filtering/stripes_and_notches.h"
#include "library/library_session.h"

namespace cli {

// The threshold --despike takes by default: every planted peak of the measured table of
// photographs stands above it, and no peak of the clean photographs reaches it.
constexpr double kDespikeThreshold = 20.0;

struct PeakSearch {
  double threshold = kDespikeThreshold;  // dB above the background
  double sparedRadius = 0.04;            // cycles per pixel: nothing nearer zero is a peak
};

struct SpectrumPeak {
  double fx = 0.0;  // cycles per pixel, with the pair's member at an angle of 0 ... 180
  double fy = 0.0;
  double period = 0.0;    // pixels from one crest to the next, 1 / |f|
  double angle = 0.0;     // degrees, 0 <= angle < 180, of the frequency vector from the x
                          // axis, counter-clockwise as the picture is seen (y upwards)
  double strength = 0.0;  // dB above the background
};

// One grey plane of samples, x fastest, rows from the top.
struct GreyPlane {
  int64_t width = 0;
  int64_t height = 0;
  std::vector<float> samples;
};

// The peaks of the log magnitudes of a spectrum in display order (zero frequency at
// (width / 2, height / 2), x fastest), strongest first; a peak within 4 positions of a
// stronger one is taken for part of it.
std::vector<SpectrumPeak> PeaksOfLogMagnitudes(const std::vector<float>& plane, int64_t width, int64_t height,
                                               const PeakSearch& search);

// Picture in, peaks out: windows the plane, transforms it through the session's
// ForwardTransform and searches its spectrum. False with a message when the plane is
// empty, too large for a lattice or refused by the transform.
bool FindPeaks(const LibrarySession& session, const GreyPlane& picture, const PeakSearch& search,
               std::vector<SpectrumPeak>* peaks, std::string* error);

// The notch that removes a peak from a picture of these sizes: radius 0.01 cycles per
// pixel, and at least 2.5 frequency steps of its shorter side, so that the lobe of a wave
// between two grid frequencies is inside it.
NotchMask DespikeNotch(const SpectrumPeak& peak, int64_t width, int64_t height);

// "--notch FX,FY:R", the option that makes the same notch.
std::string NotchOption(const NotchMask& notch);

}  // namespace cli

namespace cli {

// The mean of the layers of `layerMask` of a two-dimensional lattice (bytes or floats):
// false when it has none of them, more than one slice, or another element type.
bool GreyOfLattice(const LatticeRecord& lattice, uint32_t layerMask, GreyPlane* grey);

}  // namespace cli
