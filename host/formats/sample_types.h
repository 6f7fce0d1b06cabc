// The sample types of pictures and volumes on disk as the host holds them: every sample
// is kept as a float while it is worked on (exact for 8- and 16-bit integers) and turned
// into the file's type only when it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cli {

enum class SampleType { U8, U16, F32 };

// "u8", "u16", "f32".
const char* SampleTypeName(SampleType type);
bool ParseSampleType(const std::string& name, SampleType* type);

// The value that stands for full intensity: 255, 65535, and 1 for floating point. A
// change of type rescales by the ratio of these.
double FullScale(SampleType type);

// How a transformed result is fitted into the output type.
struct ResultScaling {
  double offset = 0.0;     // added to every result sample, in the output type's units
  bool autoscale = false;  // stretch the results' range to 0 ... FullScale(type)
};

// What the user asked of the results: a type (else the input's) and the fitting.
struct ResultOptions {
  bool typeGiven = false;
  SampleType type = SampleType::U8;
  ResultScaling scaling;
};

// Smallest and largest finite value of `count` samples (0, 0 when none is finite).
void SampleRange(const float* samples, size_t count, float* low, float* high);

// Turns samples of type `from` into values of type `to` in place: rescaled by the full
// scales, then (for integer types) rounded to nearest and clamped to the type's range,
// not-a-number becoming 0.
void ConvertSamples(float* samples, size_t count, SampleType from, SampleType to);

// Turns transformed results into values of type `to`, written to `into` (which may be
// `results`): either the range [low, high] stretched to the type's range, or the offset
// added; then rounded and clamped as ConvertSamples does (results are in the units of
// `from`).
void FitResults(const float* results, float* into, size_t count, SampleType from, SampleType to,
                const ResultScaling& scaling, float low, float high);
// FitResults into u8 samples stored as bytes.
void FitResultsToBytes(const float* results, uint8_t* into, size_t count, SampleType from,
                       const ResultScaling& scaling, float low, float high);

}  // namespace cli
