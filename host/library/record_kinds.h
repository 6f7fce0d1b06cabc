// The transform kinds a frequency record stores, as the forward transform writes them in
// `transformKind`.
#pragma once

#include <cstdint>

namespace cli {

// Both FFT forms are kind 1, told apart by whether a layer carries the packed form's
// Nyquist values in coefs2.
enum RecordKind : int16_t { kRecordFft = 1, kRecordDct = 2, kRecordDct8 = 3, kRecordFht = 4 };

}  // namespace cli
