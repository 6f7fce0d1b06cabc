// Fuzzes the filter's main function with frequency records of every kind and shape,
// valid or not, and bounds of any value. A result must be a well-formed set whose
// every value is the input's, bit for bit, or zero; a refusal must leave `pending`.
#include <cstdint>
#include <cstring>

#include "fuzz_checks.h"
#include "vexlar/entry_points.h"
#include "frequency_record_builder.h"

namespace {

int32_t PickBound(FuzzBytes& bytes) {
  const uint8_t b = bytes.Byte();
  switch (b & 3) {
    case 0: return static_cast<int32_t>(bytes.Byte()) * 8 - 64;  // around the dialog's range
    case 1: return (b >> 2) * 32;
    case 2: return static_cast<int32_t>(uint32_t{bytes.Byte()} << 24 | uint32_t{bytes.Byte()} << 8);
    default: return b & 0x80 ? INT32_MAX : INT32_MIN;
  }
}

// Every float is the input's or +0.
void RequireKeptOrCleared(const float* in, const float* out, size_t floats) {
  for (size_t i = 0; i < floats; ++i) {
    uint32_t a, b;
    std::memcpy(&a, in + i, sizeof a);
    std::memcpy(&b, out + i, sizeof b);
    Require(a == b || b == 0);
  }
}

void CheckOutput(const FrequencyRecord& in, const DataSet* set) {
  Require(set->itemCount == 1 && set->items != nullptr && set->items[0].typeId == DATA_FREQUENCY);
  const auto& out = *static_cast<const FrequencyRecord*>(set->items[0].record);
  Require(out.transformKind == in.transformKind && std::memcmp(out.sizes, in.sizes, sizeof out.sizes) == 0);
  Require(std::memcmp(out.origLayerTypes, in.origLayerTypes, sizeof out.origLayerTypes) == 0);
  int16_t sizes[3];
  std::memcpy(sizes, in.sizes, sizeof sizes);
  // An accepted record has sizes the builder gave full buffers.
  const size_t elements = FuzzFrequencySet::ElementCount(sizes);
  const size_t lines = FuzzFrequencySet::PlaneCount(sizes, elements);
  for (int k = 0; k < VX_LAYER_SLOTS; ++k) {
    Require((out.coefs[k] == nullptr) == (in.coefs[k] == nullptr));
    if (in.coefs[k] == nullptr) continue;
    const bool packed = in.transformKind == FuzzFrequencySet::kKindFft && in.coefs2[k] != nullptr;
    Require((out.coefs2[k] != nullptr) == packed);
    const bool complexLayer = in.transformKind == FuzzFrequencySet::kKindFft && !packed;
    RequireKeptOrCleared(in.coefs[k], out.coefs[k], complexLayer ? 2 * elements : elements);
    if (packed) RequireKeptOrCleared(in.coefs2[k], out.coefs2[k], 2 * lines);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes bytes(data, size);
  FilterSetup settings{};
  SetupBlock block{&settings, static_cast<int32_t>(sizeof settings)};
  const bool withSetup = !bytes.Chance(1);
  settings.low = PickBound(bytes);
  settings.high = PickBound(bytes);
  FuzzFrequencySet input(bytes);
  DataSet* out = Filter_MAIN_MODULE_FUNC(withSetup ? &block : nullptr, input.Set(), nullptr);
  if (out == nullptr) {
    Require(input.Pending() == 1);
    return 0;
  }
  Require(input.Pending() == 0);
  CheckOutput(input.Record(), out);
  Filter_FREE_DATA(out);
  return 0;
}
