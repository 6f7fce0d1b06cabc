/*
 * Maps transform kinds to and from their names, and checks each axis and then the whole grid at
 * its padded size, since a size within the limit can still pad beyond it.
 */
#include "transform_sizes.h"

namespace cli {
namespace {

// Indexed directly by kind, so the order must match the TRANSFORM_ constants.
constexpr const char* kNames[] = {"fft", "fft-complex", "dct", "dct8", "fht"};
constexpr int64_t kLargestSize = 32767;
constexpr int64_t kLargestElementCount = (int64_t{1} << 32) / 8 - 1;

}  // namespace

int64_t PaddedSize(int32_t kind, int64_t size) {
  // An axis of 1 stays 1 even for dct8, which pads 2 to 8.
  if (size <= 1) return 1;
  if (kind == TRANSFORM_DCT8) return (size + 7) / 8 * 8;
  int64_t padded = 1;
  while (padded < size) padded *= 2;
  return padded;
}

const char* TransformName(int32_t kind) {
  return kind >= TRANSFORM_FFT && kind <= TRANSFORM_FHT ? kNames[kind] : "unknown";
}

// On an unknown name *kind is left unchanged.
bool ParseTransformName(const std::string& name, int32_t* kind) {
  for (int32_t k = TRANSFORM_FFT; k <= TRANSFORM_FHT; ++k) {
    if (name == kNames[k]) {
      *kind = k;
      return true;
    }
  }
  return false;
}

bool CheckTransformSizes(int32_t kind, const int64_t sizes[3], std::string* error) {
  int64_t elements = 1;
  for (int axis = 0; axis < 3; ++axis) {
    if (sizes[axis] < 1 || sizes[axis] > kLargestSize) {
      *error = "size " + std::to_string(sizes[axis]) + " is outside 1 ... 32767";
      return false;
    }
    const int64_t padded = PaddedSize(kind, sizes[axis]);
    // For fft, 16385 passes the check above but pads to 32768 and is refused here.
    if (padded > kLargestSize) {
      *error = std::string(TransformName(kind)) + " pads " + std::to_string(sizes[axis]) + " to " +
               std::to_string(padded) + ", beyond the largest grid size " +
               (kind == TRANSFORM_DCT8 ? "32760" : "16384");
      return false;
    }
    elements *= padded;
  }
  // Three factors of at most 32767 cannot overflow 64 bits, so testing after the loop is enough;
  // 1024 x 1024 x 512 is one element too many.
  if (elements > kLargestElementCount) {
    *error = "the padded grid of " + std::to_string(elements) + " elements is larger than " +
             std::to_string(kLargestElementCount);
    return false;
  }
  return true;
}

}  // namespace cli
