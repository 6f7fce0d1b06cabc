/*
 * Answers questions about padded grid sizes by passing them to input_rules, and translates between
 * transform kinds and their option names. The block DCT is the one kind with its own padding rule,
 * so a kind is reduced to that yes or no before the rules are asked.
 */
#include "library/transform_sizes.h"

#include "rules/input_rules.h"

namespace cli {
namespace {

// Indexed by the TRANSFORM_ constants from TRANSFORM_FFT to TRANSFORM_FHT, so the order must match
// theirs.
constexpr const char* kNames[] = {"fft", "fft-complex", "dct", "dct8", "fht"};

}  // namespace

int64_t PaddedSize(int32_t kind, int64_t size) { return input_rules::PaddedSide(kind == TRANSFORM_DCT8, size); }

int64_t LargestPaddedSize(int32_t kind) { return input_rules::LargestPaddedSide(kind == TRANSFORM_DCT8); }

bool PaddedElementsFit(int64_t elements) { return input_rules::PaddedGridFits(elements); }

const char* TransformName(int32_t kind) {
  return kind >= TRANSFORM_FFT && kind <= TRANSFORM_FHT ? kNames[kind] : "unknown";
}

bool ParseTransformName(const std::string& name, int32_t* kind) {
  for (int32_t k = TRANSFORM_FFT; k <= TRANSFORM_FHT; ++k) {
    if (name == kNames[k]) {
      *kind = k;
      return true;
    }
  }
  return false;
}

// Stops at the first axis that fails, and tests the product last. An fft grid of 100 x 60 x 30
// pads to 128 x 64 x 32, or 262144 elements.
bool CheckTransformSizes(int32_t kind, const int64_t sizes[3], std::string* error) {
  const bool blockDct = kind == TRANSFORM_DCT8;
  int64_t elements = 1;
  for (int axis = 0; axis < 3; ++axis) {
    if (sizes[axis] < 1 || sizes[axis] > input_rules::kLargestLatticeSide) {
      *error = "size " + std::to_string(sizes[axis]) + " is outside 1 ... " +
               std::to_string(input_rules::kLargestLatticeSide);
      return false;
    }
    const int64_t padded = PaddedSize(kind, sizes[axis]);
    if (padded > input_rules::LargestPaddedSide(blockDct)) {
      *error = std::string(TransformName(kind)) + " pads " + std::to_string(sizes[axis]) + " to " +
               std::to_string(padded) + ", beyond the largest grid size " +
               std::to_string(input_rules::LargestPaddedSide(blockDct));
      return false;
    }
    // Reached only for a padded side within the limit, which keeps the 64-bit product from
    // overflowing.
    elements *= padded;
  }
  if (!input_rules::PaddedGridFits(elements)) {
    *error = "the padded grid of " + std::to_string(elements) + " elements is larger than " +
             std::to_string(input_rules::kLargestPaddedElements);
    return false;
  }
  return true;
}

}  // namespace cli
