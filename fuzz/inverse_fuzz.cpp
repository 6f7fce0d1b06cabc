// Fuzzes the inverse transform with frequency records of every kind and shape, valid or
// not. A result must be a well-formed lattice: the record's origSizes and
// origLayerTypes, one layer of the right byte size for every stored layer and none for
// the others; a refusal must leave `pending`.
#include <cstdint>
#include <cstring>

#include "fuzz_checks.h"
#include "vexlar/entry_points.h"
#include "frequency_record_builder.h"
#include "frame/element_types.h"

namespace {

void CheckOutput(const FrequencyRecord& in, const DataSet* set) {
  Require(set->itemCount == 1 && set->items != nullptr && set->items[0].typeId == DATA_LATTICE);
  const auto& out = *static_cast<const LatticeRecord*>(set->items[0].record);
  Require(std::memcmp(out.sizes, in.origSizes, sizeof out.sizes) == 0);
  Require(std::memcmp(out.layerTypes, in.origLayerTypes, sizeof out.layerTypes) == 0);
  int16_t sizes[3];
  std::memcpy(sizes, out.sizes, sizeof sizes);
  const size_t elements = static_cast<size_t>(sizes[0]) * sizes[1] * sizes[2];
  volatile uint8_t sink = 0;
  for (int k = 0; k < VX_LAYER_SLOTS; ++k) {
    Require((out.layers[k] == nullptr) == (in.coefs[k] == nullptr));
    if (out.layers[k] == nullptr) continue;
    const int size = ElementSize(out.layerTypes[k]);
    Require(size > 0);
    sink = static_cast<uint8_t>(sink ^ Touch(out.layers[k], elements * static_cast<size_t>(size)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes bytes(data, size);
  FuzzFrequencySet input(bytes);
  DataSet* out = InverseTransform_MAIN_MODULE_FUNC(nullptr, input.Set(), nullptr);
  if (out == nullptr) {
    Require(input.Pending() == 1);
    return 0;
  }
  Require(input.Pending() == 0);
  CheckOutput(input.Record(), out);
  InverseTransform_FREE_DATA(out);
  return 0;
}
