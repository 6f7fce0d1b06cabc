// Fuzzes the picture chain ForwardTransform, Filter, InverseTransform, LatticeSaver on
// lattices a hostile host may pass, each module taking the one before it's output. A
// stage may refuse; what it returns must be what the next stage can take without
// reading beyond a buffer: the inverse restores the lattice's sizes and element types
// with layers of exactly that many samples, and the saver writes a file exactly for a
// writable picture.
#include <cstdint>
#include <cstring>

#include "fuzz_checks.h"
#include "host_record_builder.h"
#include "saver_check.h"
#include "scratch_file.h"
#include "vexlar/entry_points.h"

namespace {

void RequireRestored(const LatticeRecord& in, const LatticeRecord& out, uint32_t layerMask) {
  Require(std::memcmp(out.sizes, in.sizes, sizeof out.sizes) == 0 && out.imageFlag == in.imageFlag);
  int16_t sizes[3];
  std::memcpy(sizes, out.sizes, sizeof sizes);
  volatile uint8_t sink = 0;
  for (int k = 0; k < VX_LAYER_SLOTS; ++k) {
    const bool transformed = in.layers[k] != nullptr && (layerMask & (1u << k)) != 0;
    Require((out.layers[k] != nullptr) == transformed);
    if (!transformed) continue;
    Require(out.layerTypes[k] == in.layerTypes[k]);
    sink = static_cast<uint8_t>(sink ^ Touch(out.layers[k], FuzzSampleCount(sizes) * FuzzElementBytes(out.layerTypes[k])));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes bytes(data, size);
  // Mostly a valid kind on every layer; sometimes a chosen mask, or a kind of any value.
  const uint8_t choice = bytes.Byte();
  const uint32_t layerMask = (choice & 0x30) == 0x30 ? bytes.Byte() : 0xFF;
  ForwardSetup forward{layerMask, (choice & 0xC0) == 0xC0 ? static_cast<int8_t>(bytes.Byte()) : choice % 5};
  SetupBlock forwardBlock{&forward, static_cast<int32_t>(sizeof forward)};
  FilterSetup filter{0, static_cast<int8_t>(bytes.Byte()) * 16, static_cast<int8_t>(bytes.Byte()) * 16};
  SetupBlock filterBlock{&filter, static_cast<int32_t>(sizeof filter)};
  const bool filtered = (choice & 8) != 0;
  FuzzLatticeSet input(bytes, 24, 8192);
  if (!input.Valid()) return 0;

  DataSet* spectrum = ForwardTransform_MAIN_MODULE_FUNC(&forwardBlock, input.Set(), nullptr);
  if (spectrum == nullptr) return 0;
  DataSet* kept = filtered ? Filter_MAIN_MODULE_FUNC(&filterBlock, spectrum, nullptr) : spectrum;
  DataSet* restored = kept != nullptr ? InverseTransform_MAIN_MODULE_FUNC(nullptr, kept, nullptr) : nullptr;
  if (restored != nullptr) {
    const LatticeRecord& lattice = *static_cast<const LatticeRecord*>(restored->items[0].record);
    RequireRestored(input.Intended(), lattice, forward.layerMask);
    SaveAndCheck(ScratchBitmapPath("chain_fuzz"), restored, lattice, IsWritablePicture(lattice));
    InverseTransform_FREE_DATA(restored);
  }
  if (filtered) Filter_FREE_DATA(kept);
  ForwardTransform_FREE_DATA(spectrum);
  return 0;
}
