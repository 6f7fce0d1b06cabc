// Pictures of frequency data that a person can read: the log magnitude of every
// coefficient mapped to 0 ... 255, with zero frequency in the centre for the FFT and
// Hartley kinds and at the origin for the DCT kinds. A packed real spectrum is completed
// from its conjugate symmetry. Three-dimensional data shows the plane of zero frequency
// along z.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "formats/picture.h"
#include "library/library_session.h"
#include "spectrum/magnitude_scale.h"
#include "spectrum/coefficient_view.h"
#include "vexlar/records.h"

namespace cli {

enum class SpectrumStyle {
  Colour,  // layers 1, 2, 3 as blue, green, red on one common scale
  Grey,    // one grey picture per layer
};

// False with a message when the record's kind or grid cannot be shown.
bool CheckShowable(const FrequencyRecord& record, std::string* error);

// |X| of the plane of zero z frequency of one layer, in display order (x fastest).
std::vector<float> MagnitudePlane(const FrequencyRecord& record, int layer);
// One part of every coefficient of that plane, in display order: for the complex part
// two values (real, imaginary) for each position.
std::vector<float> PartPlane(const FrequencyRecord& record, int layer, SpectrumPart part);
// The grid index shown at display position (x, y) of that plane.
int64_t DisplayedIndex(const FrequencyRecord& record, int64_t x, int64_t y);

// log(1 + |X|) of the plane of zero z frequency of one layer, in display order: each
// stored coefficient taken once, four at a time (spectrum/log_magnitude.h).
std::vector<float> LogMagnitudePlane(const FrequencyRecord& record, int layer);
// The same from MagnitudePlane one value at a time with the C library's log1p: the
// reference that the fast form is held to, and the path for layouts it does not take.
std::vector<float> PlainLogMagnitudePlane(const FrequencyRecord& record, int layer);

// The log magnitudes of every transformed layer of a record, made once for its scale and
// its picture.
struct LogMagnitudes {
  std::vector<int> layers;  // 0-based, ascending
  std::vector<std::vector<float>> planes;
};
// False with a message when the record cannot be shown or holds no transformed layer.
bool MakeLogMagnitudes(const FrequencyRecord& record, LogMagnitudes* magnitudes, std::string* error);

// The range of the log magnitudes of all transformed layers, clipped to the percentiles
// of `clip`.
DisplayRange SpectrumRange(const LogMagnitudes& magnitudes, double clip);

// The magnitudes |X| = exp(v) - 1 in place of the log magnitudes, for the linear scale.
void ToLinearMagnitudes(LogMagnitudes* magnitudes);

// How a picture is drawn beyond its scale: its centre enlarged `zoom` times (each
// coefficient a block of zoom x zoom pixels about zero frequency, or from the top left for
// the DCT kinds), and a red ring about each of `marks` and its mirror, (fx, fy) in cycles
// per pixel.
struct SpectrumView {
  int zoom = 1;
  std::vector<std::pair<double, double>> marks;
};

// Writes the pictures in the format of `path`'s extension (BMP through LatticeSaver for
// standard output and for names without one): one picture goes to `path`; several grey
// pictures to `path` with "-layerN" before the extension. Every picture is drawn on
// `range` when it is given, else on its own range with the scaling's clip; `known`, when
// given, holds the record's values on the scaling's curve.
bool WriteSpectrum(const LibrarySession& session, const FrequencyRecord& record, SpectrumStyle style,
                   const DisplayRange* range, const SpectrumScaling& scaling, const LogMagnitudes* known,
                   const SpectrumView& view, const std::string& path, std::string* error);

// The first spectrum picture WriteSpectrum would write (the colour one, or layer 1's),
// unzoomed and unmarked: what a mask is painted on.
bool DrawSpectrum(const FrequencyRecord& record, SpectrumStyle style, const SpectrumScaling& scaling, Picture* picture,
                  std::string* error);

// Writes the gains of the plane of zero z frequency (in grid order, 0 ... 1) as a grey
// picture laid out as the record's spectrum, in the format of `path`'s extension.
bool WriteGainPicture(const LibrarySession& session, const FrequencyRecord& record, const std::vector<float>& gain,
                      const std::string& path, std::string* error);

}  // namespace cli
