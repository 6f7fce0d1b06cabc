// A gain painted on the host's own spectrum picture, read for the frequency data of one
// job. White passes, black stops, grey between: a grey picture's level over its full
// scale (8 or 16 bits), a colour picture's value, the largest of its three channels.
// A copy of the spectrum picture with spots painted on it is read as such: when most of
// its pixels are those of the spectrum the job draws (within 2 levels), those pass and
// only the painted ones are read. Each gain is the smaller of a position's and its
// mirror's, so that a spot painted on one of a real spectrum's two symmetric peaks stops
// both and the result stays real.
#pragma once

#include <string>
#include <vector>

#include "library/library_session.h"
#include "spectrum/magnitude_picture.h"
#include "vexlar/records.h"

namespace cli {

// The gains of the record's plane of the first two axes, in grid order. False with a
// message naming the mask when it cannot be read or its size is not the spectrum's.
bool ReadSpectrumMask(const LibrarySession& session, const std::string& path, const FrequencyRecord& record,
                      SpectrumStyle style, const SpectrumScaling& scaling, const std::string& subject,
                      std::vector<float>* gains, bool* painted, std::string* error);

}  // namespace cli
