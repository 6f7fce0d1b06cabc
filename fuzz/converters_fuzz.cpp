// Fuzzes Volume2Lattice and Lattice2Volume with sets as a hostile host may pass them.
// A refusal leaves `pending`; a result carries exactly the input's samples, and a
// volume taken to a lattice and back comes back whole.
#include <cstdint>
#include <cstring>

#include "fuzz_checks.h"
#include "host_record_builder.h"
#include "vexlar/entry_points.h"

namespace {

bool HasUnitAxis(const int16_t sizes[3]) { return sizes[0] == 1 || sizes[1] == 1 || sizes[2] == 1; }

const LatticeRecord& LatticeOf(const DataSet* set) { return *static_cast<const LatticeRecord*>(set->items[0].record); }
const VolumeRecord& VolumeOf(const DataSet* set) { return *static_cast<const VolumeRecord*>(set->items[0].record); }

// Lattice2Volume on a lattice it must accept: its voxels are the lattice's layer 0.
void RequireVolumeOf(const LatticeRecord& lattice, DataSet* volume) {
  Require(volume->itemCount == 1 && volume->items[0].typeId == DATA_VOLUME);
  const VolumeRecord& v = VolumeOf(volume);
  Require(std::memcmp(v.sizes, lattice.sizes, sizeof v.sizes) == 0);
  int16_t sizes[3];
  std::memcpy(sizes, v.sizes, sizeof sizes);
  const size_t bytes = FuzzSampleCount(sizes) * sizeof(int16_t);
  Require(bytes == 0 || std::memcmp(v.voxels, lattice.layers[0], bytes) == 0);
}

void FuzzVolumeToLattice(FuzzBytes& bytes) {
  FuzzVolumeSet input(bytes, 32, size_t{1} << 19);
  if (!input.Valid()) return;
  DataSet* out = Volume2Lattice_MAIN_MODULE_FUNC(nullptr, input.Set(), nullptr);
  Require(input.Pending() == (out == nullptr ? 1u : 0u));
  if (out == nullptr) return;
  const VolumeRecord& volume = input.Intended();
  Require(input.Whole());
  const LatticeRecord& lattice = LatticeOf(out);
  int16_t sizes[3];
  std::memcpy(sizes, volume.sizes, sizeof sizes);
  Require(std::memcmp(lattice.sizes, sizes, sizeof sizes) == 0 && lattice.imageFlag == 0);
  const size_t voxelBytes = FuzzSampleCount(sizes) * sizeof(int16_t);
  Require(voxelBytes == 0 || std::memcmp(lattice.layers[0], volume.voxels, voxelBytes) == 0);
  // And back, when the lattice has no unit axis.
  DataSet* back = Lattice2Volume_MAIN_MODULE_FUNC(nullptr, out, nullptr);
  Require((back != nullptr) == !HasUnitAxis(sizes));
  if (back != nullptr) {
    RequireVolumeOf(lattice, back);
    Require(std::strncmp(VolumeOf(back).text1, lattice.text1, VX_TEXT_FIELD) == 0);
    Lattice2Volume_FREE_DATA(back);
  }
  Volume2Lattice_FREE_DATA(out);
}

void FuzzLatticeToVolume(FuzzBytes& bytes) {
  FuzzLatticeSet input(bytes, 32, size_t{1} << 19);
  if (!input.Valid()) return;
  DataSet* out = Lattice2Volume_MAIN_MODULE_FUNC(nullptr, input.Set(), nullptr);
  Require(input.Pending() == (out == nullptr ? 1u : 0u));
  if (out == nullptr) return;
  const LatticeRecord& lattice = input.Intended();
  Require(input.Whole() && lattice.imageFlag == 0 && lattice.layerTypes[0] == ELEM_S16);
  RequireVolumeOf(lattice, out);
  Lattice2Volume_FREE_DATA(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes bytes(data, size);
  if (bytes.Byte() & 1)
    FuzzVolumeToLattice(bytes);
  else
    FuzzLatticeToVolume(bytes);
  return 0;
}
