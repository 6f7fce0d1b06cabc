/*
 * Exercises the converters between volume and lattice data sets the way a caller would: a fixture
 * set goes into a MAIN_MODULE_FUNC entry point, the returned set is inspected, and the matching
 * FREE_DATA releases it. The input item's pending count is part of the contract: a successful
 * conversion takes it from 1 to 0, while a refusal or a failed allocation leaves it at 1. Where
 * fault_heap::LiveBlocks() is checked, that happens after the last release, so a leaked block
 * shows as a non-zero count.
 */
#include <cstring>

#include "frame/alloc_list.h"
#include "frame/data_set.h"
#include "vexlar/entry_points.h"
#include "frame/heap.h"
#include "support/alloc_sweep.h"
#include "support/record_builders.h"

namespace {

// Gives the descriptive fields distinct values, so that a dropped or swapped element shows after a
// round trip. The extraLongs start at 70000, above the 16-bit maximum, so a copy through 16 bits
// would turn the first into 4464.
void Describe(HostVolume& volume) {
  std::strcpy(volume.record.text1, "patient");
  std::strcpy(volume.record.text2, "series 4");
  const float scales[3] = {0.5f, 0.75f, 2.0f};
  std::memcpy(volume.record.scales, scales, sizeof scales);
  for (int i = 0; i < 6; ++i) volume.record.extraShorts[i] = static_cast<uint16_t>(100 + i);
  for (int i = 0; i < 3; ++i) volume.record.extraLongs[i] = 70000u + static_cast<uint32_t>(i);
}

// Both accessors cast the first record without looking at typeId, so the caller must know the kind
// of the set. The reference is valid only until the set is released.
const LatticeRecord& LatticeOf(const DataSet* set) { return *static_cast<const LatticeRecord*>(set->items[0].record); }
const VolumeRecord& VolumeOf(const DataSet* set) { return *static_cast<const VolumeRecord*>(set->items[0].record); }

}  // namespace

TEST(Volume2Lattice, VoxelsBecomeLayerZero) {
  HostVolume volume(4, 3, 2);
  Describe(volume);
  DataSet* out = Volume2Lattice_MAIN_MODULE_FUNC(nullptr, &volume.set, nullptr);
  ASSERT_NE(out, nullptr);
  // EXPECT_EQ takes its arguments by reference; the unary plus hands it a copied value instead of
  // a reference to the record field itself.
  EXPECT_EQ(+volume.item.pending, 0u);
  EXPECT_EQ(+out->items[0].typeId, DATA_LATTICE);
  const LatticeRecord& lattice = LatticeOf(out);
  EXPECT_EQ(+lattice.sizes[0], 4);
  EXPECT_EQ(+lattice.sizes[1], 3);
  EXPECT_EQ(+lattice.sizes[2], 2);
  // Three layers carry type 3 although only layer 0 gets a buffer, so a layer's type alone does
  // not say that it has samples.
  const int16_t types[4] = {3, 3, 3, 0};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(+lattice.layerTypes[k], types[k]);
  EXPECT_NE(+lattice.layers[0], nullptr);
  EXPECT_EQ(+lattice.layers[1], nullptr);
  EXPECT_EQ(+lattice.layers[2], nullptr);
  EXPECT_EQ(+lattice.layers[3], nullptr);
  EXPECT_EQ(+lattice.imageFlag, 0);
  EXPECT_EQ(std::memcmp(lattice.layers[0], volume.voxels.data(), 24 * sizeof(int16_t)), 0);

  // And back: every descriptive field and every voxel returns.
  HostSet<LatticeRecord> host(DATA_LATTICE);
  // The copy is shallow: host.record.layers[0] still points at the buffer of out, so out must
  // outlive the conversion back.
  std::memcpy(&host.record, &lattice, sizeof lattice);
  DataSet* back = Lattice2Volume_MAIN_MODULE_FUNC(nullptr, &host.set, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(+host.item.pending, 0u);
  EXPECT_EQ(+back->items[0].typeId, DATA_VOLUME);
  EXPECT_EQ(+back->items[0].recordSize, static_cast<int32_t>(sizeof(VolumeRecord)));
  const VolumeRecord& v = VolumeOf(back);
  EXPECT_EQ(std::memcmp(v.sizes, volume.record.sizes, sizeof v.sizes), 0);
  EXPECT_EQ(std::memcmp(v.scales, volume.record.scales, sizeof v.scales), 0);
  EXPECT_STREQ(v.text1, "patient");
  EXPECT_STREQ(v.text2, "series 4");
  EXPECT_EQ(std::memcmp(v.extraShorts, volume.record.extraShorts, sizeof v.extraShorts), 0);
  EXPECT_EQ(std::memcmp(v.extraLongs, volume.record.extraLongs, sizeof v.extraLongs), 0);
  EXPECT_EQ(std::memcmp(v.voxels, volume.voxels.data(), 24 * sizeof(int16_t)), 0);
  Lattice2Volume_FREE_DATA(back);
  Volume2Lattice_FREE_DATA(out);
  EXPECT_EQ(fault_heap::LiveBlocks(), 0);
}

TEST(Volume2Lattice, OneSliceConvertsButDoesNotComeBack) {
  // A depth of 1 is accepted on the way to a lattice, but the way back refuses any axis with a
  // single point.
  HostVolume volume(64, 64, 1);
  DataSet* out = Volume2Lattice_MAIN_MODULE_FUNC(nullptr, &volume.set, nullptr);
  ASSERT_NE(out, nullptr);
  HostSet<LatticeRecord> host(DATA_LATTICE);
  std::memcpy(&host.record, &LatticeOf(out), sizeof(LatticeRecord));
  EXPECT_EQ(Lattice2Volume_MAIN_MODULE_FUNC(nullptr, &host.set, nullptr), nullptr);
  EXPECT_EQ(+host.item.pending, 1u);
  Volume2Lattice_FREE_DATA(out);
}

// One lattice and the verdict expected for it. Each refused row breaks one property of an
// acceptable volume, so a failure points to a single check.
struct LatticeRefusal {
  const char* what;
  int16_t sizes[3];
  int32_t imageFlag;
  int16_t type;
  bool withBuffer;
  bool refused;
};

TEST(Lattice2Volume, RefusesWhatIsNoVolume) {
  const LatticeRefusal cases[] = {
      {"picture lattice", {2, 2, 2}, 1, ELEM_S16, true, true},
      {"any non-zero imageFlag", {2, 2, 2}, 2, ELEM_S16, true, true},
      {"unit x", {1, 8, 8}, 0, ELEM_S16, true, true},
      {"unit y", {8, 1, 8}, 0, ELEM_S16, true, true},
      {"unit z", {8, 8, 1}, 0, ELEM_S16, true, true},
      {"not 16-bit", {2, 2, 2}, 0, ELEM_U8, true, true},
      {"no samples", {2, 2, 2}, 0, ELEM_S16, false, true},
      {"negative size", {-2, 2, 2}, 0, ELEM_S16, true, true},
      {"smallest volume", {2, 2, 2}, 0, ELEM_S16, true, false},
  };
  for (const LatticeRefusal& c : cases) {
    HostLattice lattice(c.sizes[0], c.sizes[1], c.sizes[2]);
    std::vector<int16_t> samples(64, 5);  // enough for every shape of the table
    lattice.record.imageFlag = c.imageFlag;
    if (c.withBuffer) lattice.SetLayer(0, c.type, samples);
    // Set outside the condition so that the row without samples still names a 16-bit layer, which
    // leaves the missing buffer as the ground for refusal.
    lattice.record.layerTypes[0] = c.type;
    DataSet* out = Lattice2Volume_MAIN_MODULE_FUNC(nullptr, &lattice.set, nullptr);
    EXPECT_EQ(out == nullptr, c.refused) << c.what;
    EXPECT_EQ(+lattice.item.pending, c.refused ? 1u : 0u) << c.what;
    Lattice2Volume_FREE_DATA(out);
  }
  EXPECT_EQ(fault_heap::LiveBlocks(), 0);
}

TEST(Converters, RefuseMissingOrMistypedInput) {
  HostVolume volume(2, 2, 2);
  HostLattice lattice(2, 2, 2);
  lattice.record.imageFlag = 0;
  std::vector<int16_t> samples(8);
  lattice.SetLayer(0, ELEM_S16, samples);
  DataSet empty{0, nullptr, 0};
  for (auto* fn : {Volume2Lattice_MAIN_MODULE_FUNC, Lattice2Volume_MAIN_MODULE_FUNC}) {
    EXPECT_EQ(fn(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(fn(nullptr, &empty, nullptr), nullptr);
  }
  EXPECT_EQ(Volume2Lattice_MAIN_MODULE_FUNC(nullptr, &lattice.set, nullptr), nullptr);
  EXPECT_EQ(Lattice2Volume_MAIN_MODULE_FUNC(nullptr, &volume.set, nullptr), nullptr);
  // The damage accumulates: first the record loses its voxels, then the item loses its record.
  // Neither refusal may change pending, which is checked once after all calls.
  volume.record.voxels = nullptr;
  EXPECT_EQ(Volume2Lattice_MAIN_MODULE_FUNC(nullptr, &volume.set, nullptr), nullptr);
  volume.item.record = nullptr;
  EXPECT_EQ(Volume2Lattice_MAIN_MODULE_FUNC(nullptr, &volume.set, nullptr), nullptr);
  EXPECT_EQ(+volume.item.pending, 1u);
  EXPECT_EQ(+lattice.item.pending, 1u);
  EXPECT_EQ(fault_heap::LiveBlocks(), 0);
}

TEST(Converters, EveryFailedAllocationReleasesEverything) {
  HostVolume volume(5, 4, 3);
  // The last callback can hold only after a failed conversion, since a successful one lowers
  // pending to 0.
  const long requests = SweepAllocations(
      [&] { return static_cast<void*>(Volume2Lattice_MAIN_MODULE_FUNC(nullptr, &volume.set, nullptr)); },
      [](void* set) { Volume2Lattice_FREE_DATA(static_cast<DataSet*>(set)); },
      [&] { EXPECT_EQ(+volume.item.pending, 1u); });
  // Both directions are pinned to four requests, so adding or merging an allocation in a converter
  // means changing its number here.
  EXPECT_EQ(requests, 4);

  HostLattice lattice(5, 4, 3);
  lattice.record.imageFlag = 0;
  lattice.SetLayer(0, ELEM_S16, volume.voxels);
  EXPECT_EQ(SweepAllocations(
                [&] { return static_cast<void*>(Lattice2Volume_MAIN_MODULE_FUNC(nullptr, &lattice.set, nullptr)); },
                [](void* set) { Lattice2Volume_FREE_DATA(static_cast<DataSet*>(set)); },
                [&] { EXPECT_EQ(+lattice.item.pending, 1u); }),
            4);
}

// A volume set that is only partly filled: a record without voxels, or no items at all.
TEST(Lattice2Volume, FreeDataReleasesPartlyBuiltSets) {
  AllocList list;
  auto* set = static_cast<DataSet*>(AllocListAlloc(&list.count, list.blocks, sizeof(DataSet)));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(AllocDataSet(set, DATA_VOLUME, 1, &list.count, list.blocks), 1);
  ASSERT_EQ(+static_cast<VolumeRecord*>(set->items[0].record)->voxels, nullptr);
  // The list is still in scope at the check that follows, so FREE_DATA itself has to release the
  // set, its items and the record.
  EXPECT_EQ(Lattice2Volume_FREE_DATA(set), 1);
  EXPECT_EQ(fault_heap::LiveBlocks(), 0);

  auto* bare = static_cast<DataSet*>(VxAlloc(sizeof(DataSet)));
  ASSERT_NE(bare, nullptr);
  bare->items = nullptr;
  EXPECT_EQ(Lattice2Volume_FREE_DATA(bare), 1);
  EXPECT_EQ(fault_heap::LiveBlocks(), 0);
}
