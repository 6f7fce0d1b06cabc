/*
 * Checks how a data set is built on an allocation list and how it is taken apart again. NewSet
 * takes the header from AllocListAlloc and lets AllocDataSet put the items array and the record on
 * the same list, so after a failure the list alone is enough to release what was obtained. After
 * success the blocks go back either through the set with ReleaseDataSet or through the list with
 * AllocListReleaseAll, but not both, since the two name the same blocks. The live block count of
 * the fault heap shows that nothing stays behind.
 */
#include <cstring>

#include "frame/alloc_list.h"
#include "frame/data_set.h"
#include "frame/heap.h"
#include "support/alloc_sweep.h"

namespace {

// A set of one item with its blocks on `list`. It declares no destructor, so the test that makes
// one also chooses how to release it.
struct NewSet {
  AllocList list;
  DataSet* set = nullptr;
  // Exactly 1 or 0, because the && below turns its operands into a bool.
  int ok = 0;
  explicit NewSet(int16_t typeId) {
    set = static_cast<DataSet*>(AllocListAlloc(&list.count, list.blocks, sizeof(DataSet)));
    // The && keeps a null header, from a refused first request, away from AllocDataSet.
    ok = set != nullptr && AllocDataSet(set, typeId, 1, &list.count, list.blocks);
  }
  // The cast is unchecked: R must be the record type of the typeId given to the constructor, and
  // `ok` must be 1.
  template <typename R>
  R& record() { return *static_cast<R*>(set->items[0].record); }
};

}  // namespace

TEST(AllocDataSet, LatticeDefaults) {
  NewSet n(DATA_LATTICE);
  ASSERT_EQ(n.ok, 1);
  // Three blocks: header, items array and record.
  EXPECT_EQ(n.list.count, 3);
  EXPECT_EQ(n.set->itemCount, 1);
  const DataItem& item = n.set->items[0];
  // Unary plus hands the macro a temporary, so its reference parameter never binds to the field
  // itself, which may lie unaligned if the record is packed.
  EXPECT_EQ(+item.typeId, 4);
  EXPECT_EQ(+item.recordSize, static_cast<int32_t>(sizeof(LatticeRecord)));
  EXPECT_EQ(+item.reserved1, 0u);
  EXPECT_EQ(+item.reserved2, 0u);
  const auto& r = n.record<LatticeRecord>();
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(+r.sizes[a], 1);
    EXPECT_EQ(+r.scales[a], 1.0f);
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(+r.layers[k], nullptr);
    EXPECT_EQ(+r.layerTypes[k], 0);
  }
  EXPECT_EQ(+r.imageFlag, 1);
  EXPECT_STREQ(r.text1, "");
  EXPECT_STREQ(r.text2, "");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(+r.extraShorts[i], 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(+r.extraLongs[i], 0u);
  // The list still holds the old pointers after this, so it must not be released as well.
  ReleaseDataSet(n.set, DATA_LATTICE);
}

TEST(AllocDataSet, VolumeAndFrequencyDefaults) {
  NewSet volume(DATA_VOLUME);
  ASSERT_EQ(volume.ok, 1);
  const auto& v = volume.record<VolumeRecord>();
  EXPECT_EQ(volume.set->items[0].recordSize, static_cast<int32_t>(sizeof(VolumeRecord)));
  for (int a = 0; a < 3; ++a) EXPECT_EQ(+v.sizes[a], 1);
  for (int a = 0; a < 3; ++a) EXPECT_EQ(+v.scales[a], 1.0f);
  EXPECT_EQ(+v.voxels, nullptr);
  EXPECT_STREQ(v.text1, "");
  EXPECT_STREQ(v.text2, "");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(+v.extraShorts[i], 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(+v.extraLongs[i], 0u);
  // Released through the list here and through the set below, so both routes are used on a
  // complete set.
  AllocListReleaseAll(&volume.list.count, volume.list.blocks);

  NewSet frequency(DATA_FREQUENCY);
  ASSERT_EQ(frequency.ok, 1);
  const auto& f = frequency.record<FrequencyRecord>();
  EXPECT_EQ(+f.transformKind, 1);
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(+f.sizes[a], 1);
    EXPECT_EQ(+f.origSizes[a], 1);
    EXPECT_EQ(+f.scales[a], 1.0f);
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(+f.coefs[k], nullptr);
    EXPECT_EQ(+f.coefs2[k], nullptr);
    EXPECT_EQ(+f.origLayerTypes[k], 0);
  }
  EXPECT_EQ(+f.imageFlag, 1);
  ReleaseDataSet(frequency.set, DATA_FREQUENCY);
}

TEST(AllocDataSet, UnknownTypeListsTheItemsButNoRecord) {
  NewSet n(7);
  EXPECT_EQ(n.ok, 0);
  ASSERT_EQ(n.list.count, 2);  // the header and the items array
  // Blocks are listed in the order of the requests: the header is blocks[0], the items array
  // blocks[1].
  EXPECT_EQ(n.list.blocks[1], +n.set->items);
  EXPECT_EQ(+n.set->items[0].record, nullptr);
  AllocListReleaseAll(&n.list.count, n.list.blocks);
  EXPECT_EQ(fault_heap::LiveBlocks(), 0);
}

TEST(AllocDataSet, EveryFailedRequestIsOnTheList) {
  for (int16_t type : {int16_t{DATA_LATTICE}, int16_t{DATA_VOLUME}, int16_t{DATA_FREQUENCY}}) {
    SweepAllocations(
        [type]() -> void* {
          NewSet n(type);
          if (n.ok) return n.set;
          // `n.set` is null if the header's own request failed, but the list is right at whatever
          // step the building stopped.
          AllocListReleaseAll(&n.list.count, n.list.blocks);
          return nullptr;
        },
        [](void* set) {
          // The record goes first because its pointer is read from the items array, and the items
          // pointer from the header.
          DataSet* s = static_cast<DataSet*>(set);
          VxFree(s->items[0].record);
          VxFree(s->items);
          VxFree(s);
        });
  }
}

TEST(ReleaseDataSet, ReleasesOnlyWhatIsThere) {
  NewSet n(DATA_LATTICE);
  ASSERT_EQ(n.ok, 1);
  // This block is not on the list, so just ReleaseDataSet can find it. Slots 0 and 1 stay null, so
  // the release must look past empty slots. The four live blocks are header, items, record and
  // layer.
  n.record<LatticeRecord>().layers[2] = VxAlloc(16);
  EXPECT_EQ(fault_heap::LiveBlocks(), 4);
  ReleaseDataSet(n.set, DATA_LATTICE);
  EXPECT_EQ(fault_heap::LiveBlocks(), 0);

  NewSet f(DATA_FREQUENCY);
  ASSERT_EQ(f.ok, 1);
  // Filling coefs[0] and coefs2[3] without their partners shows that the two arrays are released
  // independently of each other.
  f.record<FrequencyRecord>().coefs[0] = static_cast<float*>(VxAlloc(8));
  f.record<FrequencyRecord>().coefs2[3] = static_cast<float*>(VxAlloc(8));
  ReleaseDataSet(f.set, DATA_FREQUENCY);
  EXPECT_EQ(fault_heap::LiveBlocks(), 0);

  // A header without items, then no set at all: both must be accepted.
  auto* bare = static_cast<DataSet*>(VxAlloc(sizeof(DataSet)));
  bare->items = nullptr;
  ReleaseDataSet(bare, DATA_LATTICE);
  ReleaseDataSet(nullptr, DATA_LATTICE);
  EXPECT_EQ(fault_heap::LiveBlocks(), 0);
}

// A set of no items has an items array too small for an item; releasing it must not
// read one.
TEST(ReleaseDataSet, AnEmptySetReadsNoItem) {
  AllocList list;
  auto* set = static_cast<DataSet*>(AllocListAlloc(&list.count, list.blocks, sizeof(DataSet)));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(AllocDataSet(set, DATA_LATTICE, 0, &list.count, list.blocks), 1);
  // The items pointer is not null even for a count of 0, so a null check alone would not keep the
  // release from reading items[0].
  ASSERT_NE(+set->items, nullptr);
  ReleaseDataSet(set, DATA_LATTICE);
  EXPECT_EQ(fault_heap::LiveBlocks(), 0);
}

TEST(AllocList, FullListRefusesAndReleasesTheBlock) {
  AllocList list;
  for (int i = 0; i < kAllocListCapacity; ++i) ASSERT_NE(AllocListAlloc(&list.count, list.blocks, 1), nullptr);
  EXPECT_EQ(AllocListAlloc(&list.count, list.blocks, 1), nullptr);
  // A block obtained but left unreleased by the refused call would make this kAllocListCapacity +
  // 1.
  EXPECT_EQ(fault_heap::LiveBlocks(), kAllocListCapacity);
  AllocListReleaseAll(&list.count, list.blocks);
  EXPECT_EQ(fault_heap::LiveBlocks(), 0);
}
