// Volume2Lattice and Lattice2Volume: a volume's 16-bit voxels become layer 0 of a
// scalar lattice and back, with every descriptive field carried one to one.
#include <cstring>

#include "frame/alloc_list.h"
#include "frame/data_set.h"
#include "vexlar/entry_points.h"
#include "frame/text_field.h"

namespace {

// Voxel count of a size triple; -1 for a negative size or a count of 2^30 or more,
// whose 2-byte voxels would not fit a 32-bit address space. Three 16-bit sizes cannot
// overflow the 64-bit product.
int64_t VoxelCount(const int16_t sizes[3]) {
  if (sizes[0] < 0 || sizes[1] < 0 || sizes[2] < 0) return -1;
  const int64_t count = int64_t{sizes[0]} * sizes[1] * sizes[2];
  return count < (int64_t{1} << 30) ? count : -1;
}

void CopySizes(int16_t target[3], const int16_t source[3]) { std::memcpy(target, source, 3 * sizeof(int16_t)); }

void VolumeToLatticeHeader(const VolumeRecord& volume, LatticeRecord& lattice) {
  std::memcpy(lattice.sizes, volume.sizes, sizeof lattice.sizes);
  std::memcpy(lattice.scales, volume.scales, sizeof lattice.scales);
  // Slots 0..2 are typed although only layer 0 carries data; the lattice modules skip
  // layers whose pointer is null, so the two empty typed slots are never read.
  for (int k = 0; k < 3; ++k) lattice.layerTypes[k] = ELEM_S16;
  lattice.imageFlag = 0;
  CopyTextField(lattice.text1, volume.text1);
  CopyTextField(lattice.text2, volume.text2);
  std::memcpy(lattice.extraShorts, volume.extraShorts, sizeof lattice.extraShorts);
  std::memcpy(lattice.extraLongs, volume.extraLongs, sizeof lattice.extraLongs);
}

void LatticeToVolumeHeader(const LatticeRecord& lattice, VolumeRecord& volume) {
  std::memcpy(volume.sizes, lattice.sizes, sizeof volume.sizes);
  std::memcpy(volume.scales, lattice.scales, sizeof volume.scales);
  CopyTextField(volume.text1, lattice.text1);
  CopyTextField(volume.text2, lattice.text2);
  std::memcpy(volume.extraShorts, lattice.extraShorts, sizeof volume.extraShorts);
  std::memcpy(volume.extraLongs, lattice.extraLongs, sizeof volume.extraLongs);
}

// A new one-item set of `typeId` with a voxel buffer of `voxels` 16-bit values, or
// null; every block goes on `list`.
DataSet* NewSetWithBuffer(int32_t typeId, int64_t voxels, AllocList& list, void** buffer) {
  auto* set = static_cast<DataSet*>(AllocListAlloc(&list.count, list.blocks, sizeof(DataSet)));
  if (set == nullptr || !AllocDataSet(set, static_cast<int16_t>(typeId), 1, &list.count, list.blocks))
    return nullptr;
  *buffer = AllocListAlloc(&list.count, list.blocks, static_cast<size_t>(voxels) * sizeof(int16_t));
  return *buffer == nullptr ? nullptr : set;
}

}  // namespace

DataSet* VX_CALL Volume2Lattice_MAIN_MODULE_FUNC(SetupBlock*, DataSet* input, void*) noexcept {
  DataItem* item = FirstItemOfType(input, DATA_VOLUME);
  if (item == nullptr) return nullptr;
  const auto& volume = *static_cast<const VolumeRecord*>(item->record);
  int16_t sizes[3];
  CopySizes(sizes, volume.sizes);
  const int64_t voxels = VoxelCount(sizes);
  if (voxels < 0 || (voxels > 0 && volume.voxels == nullptr)) return nullptr;

  ScopedAllocList list;
  void* buffer = nullptr;
  DataSet* output = NewSetWithBuffer(DATA_LATTICE, voxels, list, &buffer);
  if (output == nullptr) return nullptr;
  auto& lattice = *static_cast<LatticeRecord*>(output->items[0].record);
  VolumeToLatticeHeader(volume, lattice);
  lattice.layers[0] = buffer;
  if (voxels > 0) std::memcpy(buffer, volume.voxels, static_cast<size_t>(voxels) * sizeof(int16_t));
  item->pending = 0;
  list.Keep();
  return output;
}

DataSet* VX_CALL Lattice2Volume_MAIN_MODULE_FUNC(SetupBlock*, DataSet* input, void*) noexcept {
  DataItem* item = FirstItemOfType(input, DATA_LATTICE);
  if (item == nullptr) return nullptr;
  const auto& lattice = *static_cast<const LatticeRecord*>(item->record);
  int16_t sizes[3];
  CopySizes(sizes, lattice.sizes);
  // Pictures and lattices with a unit axis never become volumes.
  if (lattice.imageFlag != 0 || sizes[0] == 1 || sizes[1] == 1 || sizes[2] == 1) return nullptr;
  const int64_t voxels = VoxelCount(sizes);
  const void* samples = lattice.layers[0];
  if (voxels < 0 || lattice.layerTypes[0] != ELEM_S16 || (voxels > 0 && samples == nullptr)) return nullptr;

  ScopedAllocList list;
  void* buffer = nullptr;
  DataSet* output = NewSetWithBuffer(DATA_VOLUME, voxels, list, &buffer);
  if (output == nullptr) return nullptr;
  auto& volume = *static_cast<VolumeRecord*>(output->items[0].record);
  LatticeToVolumeHeader(lattice, volume);
  volume.voxels = static_cast<int16_t*>(buffer);
  if (voxels > 0) std::memcpy(buffer, samples, static_cast<size_t>(voxels) * sizeof(int16_t));
  item->pending = 0;
  list.Keep();
  return output;
}

int VX_CALL Lattice2Volume_FREE_DATA(DataSet* set) noexcept {
  ReleaseDataSet(set, DATA_VOLUME);
  return 1;
}
