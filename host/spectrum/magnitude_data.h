// The spectrum as numbers for analysis: the magnitude |X| of every coefficient of the
// plane of zero z frequency, laid out as the spectrum picture (zero frequency in the
// centre for the FFT and Hartley kinds), one slice per transformed layer, written as
// 32-bit floats: NRRD, whose header gives the frequency of the first sample and the step
// along x and y in cycles per pixel, so that a peak's position reads as the frequency
// that --notch takes; or a TIFF stack, one page per layer.
#pragma once

#include <string>

#include "library/library_session.h"
#include "spectrum/coefficient_view.h"
#include "vexlar/records.h"

namespace cli {

// True when `path` names a file this writer makes (.nrrd, .tif, .tiff).
bool IsSpectrumDataPath(const std::string& path);

// `part` chooses what each coefficient gives: |X| (the default), its phase, real or
// imaginary part, or both parts (NRRD: a first axis of 2; TIFF: two pages per layer,
// real then imaginary).
bool WriteSpectrumData(const LibrarySession& session, const FrequencyRecord& record, SpectrumPart part,
                       const std::string& path, std::string* error);

}  // namespace cli
