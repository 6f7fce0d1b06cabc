/*
 * Runs Filter_MAIN_MODULE_FUNC on frequency records kept in the test's own storage and checks
 * which coefficients survive, which header fields are carried over and what is refused.
 * HostFrequency builds the input set, FilterSettings the setup, and Picture turns a pair of input
 * and output layers into strings of kept and cleared values. A successful call returns a new set,
 * which the test releases with Filter_FREE_DATA. The item's pending field tells the outcome: 0
 * after a success, still 1 after a refusal or a failed allocation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filter/frequency_fixture.h"
#include "vexlar/entry_points.h"
#include "frame/heap.h"
#include "support/alloc_sweep.h"

namespace {

// The block member points at the values member of the same object. A copied FilterSettings would
// still point into the one it was copied from, so build it in place and keep it alive through the
// call.
struct FilterSettings {
  FilterSetup values{};
  SetupBlock block{};
  FilterSettings(int32_t low, int32_t high) {
    values.low = low;
    values.high = high;
    block = {&values, static_cast<int32_t>(sizeof values)};
  }
};

const FrequencyRecord& RecordOf(const DataSet* set) { return *static_cast<const FrequencyRecord*>(set->items[0].record); }

// Replaces the fixture's plain defaults (scales of 1, origSizes equal to sizes, imageFlag 1) with
// other values, so a header filled from defaults instead of copied fails the comparison.
void Describe(FrequencyRecord& r) {
  const float scales[3] = {0.25f, 3.0f, -1.5f};
  std::memcpy(r.scales, scales, sizeof scales);
  const int16_t origSizes[3] = {5, 9, -1};  // only carried, never checked
  std::memcpy(r.origSizes, origSizes, sizeof origSizes);
  const int16_t types[4] = {ELEM_U8, ELEM_S16, ELEM_F32, ELEM_S32};
  std::memcpy(r.origLayerTypes, types, sizeof types);
  r.imageFlag = 0;
  std::memset(r.text1, 'a', sizeof r.text1);  // no terminator: the copy supplies one
  std::strcpy(r.text2, "second");
  for (int i = 0; i < 6; ++i) r.extraShorts[i] = static_cast<uint16_t>(600 + i);
  for (int i = 0; i < 3; ++i) r.extraLongs[i] = 0x80000000u + static_cast<uint32_t>(i);
}

}  // namespace

TEST(FilterModule, OutputHasTheInputHeaderAndShapes) {
  HostFrequency in(1, 8, 4, 1);
  Describe(in.record);
  in.AddLayer(1, LayerForm::Packed);
  // The seeds keep the layers apart: coefs of layer 1 hold 1 to 32 and those of layer 3 hold 100
  // to 131, so a copy taken from the wrong layer fails the memcmp.
  in.AddLayer(3, LayerForm::Packed, 100.0f);
  FilterSettings settings(0, 1774);
  DataSet* out = Filter_MAIN_MODULE_FUNC(&settings.block, &in.set, nullptr);
  ASSERT_NE(out, nullptr);
  // The unary plus hands the macro a copy of the field, since gtest takes its arguments by
  // reference.
  EXPECT_EQ(+out->itemCount, 1);
  EXPECT_EQ(+out->items[0].typeId, DATA_FREQUENCY);
  EXPECT_EQ(+out->items[0].recordSize, static_cast<int32_t>(sizeof(FrequencyRecord)));
  const FrequencyRecord& r = RecordOf(out);
  EXPECT_EQ(+r.transformKind, 1);
  EXPECT_EQ(std::memcmp(r.sizes, in.record.sizes, sizeof r.sizes), 0);
  EXPECT_EQ(std::memcmp(r.scales, in.record.scales, sizeof r.scales), 0);
  EXPECT_EQ(std::memcmp(r.origSizes, in.record.origSizes, sizeof r.origSizes), 0);
  EXPECT_EQ(std::memcmp(r.origLayerTypes, in.record.origLayerTypes, sizeof r.origLayerTypes), 0);
  EXPECT_EQ(+r.imageFlag, 0);
  EXPECT_EQ(std::string(r.text1), std::string(254, 'a'));
  EXPECT_STREQ(r.text2, "second");
  EXPECT_EQ(std::memcmp(r.extraShorts, in.record.extraShorts, sizeof r.extraShorts), 0);
  EXPECT_EQ(std::memcmp(r.extraLongs, in.record.extraLongs, sizeof r.extraLongs), 0);
  // Absent layers stay absent; a band reaching past every frequency keeps everything.
  for (int k : {0, 2}) {
    EXPECT_EQ(+r.coefs[k], nullptr);
    EXPECT_EQ(+r.coefs2[k], nullptr);
  }
  for (int k : {1, 3}) {
    ASSERT_NE(+r.coefs[k], nullptr);
    ASSERT_NE(+r.coefs2[k], nullptr);
    EXPECT_NE(+r.coefs[k], +in.record.coefs[k]);
    // 8 x 4 points make 32 packed floats. Lines run along the first axis, so there are 32 / 8 = 4
    // of them, each with one complex value, two floats, in coefs2.
    EXPECT_EQ(std::memcmp(r.coefs[k], in.main[k].data(), 32 * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(r.coefs2[k], in.second[k].data(), 4 * 2 * sizeof(float)), 0);
  }
  EXPECT_EQ(+in.item.pending, 0u);
  Filter_FREE_DATA(out);
  EXPECT_EQ(fault_heap::LiveBlocks(), 0);
}

TEST(FilterModule, RecordWithoutLayersGivesEmptyOutput) {
  HostFrequency in(2, 16, 16, 1);
  DataSet* out = Filter_MAIN_MODULE_FUNC(nullptr, &in.set, nullptr);
  ASSERT_NE(out, nullptr);
  for (int k = 0; k < VX_LAYER_SLOTS; ++k) {
    EXPECT_EQ(+RecordOf(out).coefs[k], nullptr);
    EXPECT_EQ(+RecordOf(out).coefs2[k], nullptr);
  }
  EXPECT_EQ(+in.item.pending, 0u);
  Filter_FREE_DATA(out);
}

TEST(FilterModule, PackedAndFullLayersFilterEachInItsOwnForm) {
  HostFrequency in(1, 8, 8, 1);
  in.AddLayer(0, LayerForm::Packed);
  in.AddLayer(2, LayerForm::Complex, 1000.0f);
  FilterSettings settings(0, 513);
  DataSet* out = Filter_MAIN_MODULE_FUNC(&settings.block, &in.set, nullptr);
  ASSERT_NE(out, nullptr);
  // 512 / 1024 of 8 points: radius 4. Both pictures show the same band. A packed row holds columns
  // 0 to 3 and, after the bar, column 4; a full row also holds columns 5 to 7, which mirror 3 to
  // 1. Row 2 therefore loses only column 4, and row 4 keeps columns 0 and 1, plus 7 in the full
  // form. Rows 5 to 7 repeat rows 3 to 1.
  EXPECT_EQ(Picture(in, RecordOf(out), 0),
            (std::vector<std::string>{"XXXX|X", "XXXX|X", "XXXX|.", "XXXX|.", "XX..|.", "XXXX|.", "XXXX|.",
                                      "XXXX|X"}));
  EXPECT_EQ(+RecordOf(out).coefs2[2], nullptr);
  EXPECT_EQ(Picture(in, RecordOf(out), 2),
            (std::vector<std::string>{"XXXXXXXX", "XXXXXXXX", "XXXX.XXX", "XXXX.XXX", "XX.....X", "XXXX.XXX",
                                      "XXXX.XXX", "XXXXXXXX"}));
  Filter_FREE_DATA(out);
}

TEST(FilterModule, SecondArraysOfOtherKindsAreIgnored) {
  HostFrequency in(4, 8, 1, 1);
  in.AddLayer(0, LayerForm::Real);
  std::vector<float> stray(2, 7.0f);
  // AddLayer gives a Real layer no second array, so one is attached by hand; the output must hold
  // null there, not a copy.
  in.record.coefs2[0] = stray.data();
  FilterSettings settings(0, 257);
  DataSet* out = Filter_MAIN_MODULE_FUNC(&settings.block, &in.set, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(+RecordOf(out).coefs2[0], nullptr);
  // 256 / 1024 of 8 points: radius 2, which keeps columns 0 to 2 and the mirrored columns 6 and 7.
  EXPECT_EQ(Picture(in, RecordOf(out), 0), std::vector<std::string>{"XXX...XX"});
  Filter_FREE_DATA(out);
}

TEST(FilterModule, NullSetupMeansNoLowerBoundAndAQuarter) {
  HostFrequency in(1, 16, 16, 1);
  in.AddLayer(0, LayerForm::Complex);
  DataSet* byDefault = Filter_MAIN_MODULE_FUNC(nullptr, &in.set, nullptr);
  FilterSettings settings(-1, 256);
  DataSet* explicitly = Filter_MAIN_MODULE_FUNC(&settings.block, &in.set, nullptr);
  FilterSettings wider(0, 444);
  // All three calls share one input, so a call must leave the input coefficients as they were. The
  // wider band makes sure that the pictures depend on the settings at all; otherwise the equality
  // below would prove nothing.
  DataSet* other = Filter_MAIN_MODULE_FUNC(&wider.block, &in.set, nullptr);
  ASSERT_NE(byDefault, nullptr);
  ASSERT_NE(explicitly, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(Picture(in, RecordOf(byDefault), 0), Picture(in, RecordOf(explicitly), 0));
  EXPECT_NE(Picture(in, RecordOf(byDefault), 0), Picture(in, RecordOf(other), 0));
  // 255 / 1024 of 16 points: radius 3.
  EXPECT_EQ(Picture(in, RecordOf(byDefault), 0)[0], "XXXX.........XXX");
  for (DataSet* set : {byDefault, explicitly, other}) Filter_FREE_DATA(set);
}

TEST(FilterModule, SinglePointKeepsItsValueWhenZeroIsInTheBand) {
  struct Case {
    int16_t kind;
    LayerForm form;
    int32_t low, high;
    const char* picture;
  };
  // The order of the bounds matters: 1025 to 1774 clears the point, while 1774 to 1025 keeps it.
  // The kind matters too: bounds 0 and 1 keep the point for kind 1 but clear it for kind 3, which
  // keeps it with 0 and 1025.
  const Case cases[] = {
      {1, LayerForm::Complex, 0, 1, "X"},  {1, LayerForm::Complex, 0, 0, "."}, {1, LayerForm::Complex, 1, 0, "."},
      {2, LayerForm::Real, -1, 256, "X"},  {4, LayerForm::Real, 1025, 1774, "."}, {4, LayerForm::Real, 1774, 1025, "X"},
      {3, LayerForm::Real, 0, 1025, "X"},  {3, LayerForm::Real, 0, 1, "."},
  };
  for (const Case& c : cases) {
    HostFrequency in(c.kind, 1, 1, 1);
    in.AddLayer(0, c.form);
    FilterSettings settings(c.low, c.high);
    DataSet* out = Filter_MAIN_MODULE_FUNC(&settings.block, &in.set, nullptr);
    ASSERT_NE(out, nullptr) << c.kind;
    EXPECT_EQ(Picture(in, RecordOf(out), 0), std::vector<std::string>{c.picture})
        << "kind " << c.kind << " bounds " << c.low << " " << c.high;
    Filter_FREE_DATA(out);
  }
}

namespace {

// A refused call returns null without asking the heap for anything.
void ExpectRefusedUntouched(SetupBlock* setup, DataSet* input, const char* what) {
  // Reset comes directly before the call, so that the count below covers this call alone.
  fault_heap::Reset();
  EXPECT_EQ(Filter_MAIN_MODULE_FUNC(setup, input, nullptr), nullptr) << what;
  EXPECT_EQ(fault_heap::Requests(), 0) << what;
}

}  // namespace

TEST(FilterModule, RefusesWhatItCannotFilter) {
  struct Refusal {
    const char* what;
    int16_t kind;
    int16_t sizes[3];
  };
  const Refusal refusals[] = {
      {"DCT size 6", 2, {8, 6, 1}},   {"block DCT size 12", 3, {12, 8, 1}}, {"FFT size 24", 1, {24, 1, 1}},
      {"kind 0", 0, {8, 8, 1}},       {"kind 5", 5, {8, 8, 1}},             {"kind -1", -1, {8, 8, 1}},
      {"size 0", 4, {8, 0, 1}},       {"negative size", 4, {8, -8, 1}},
  };
  for (const Refusal& r : refusals) {
    HostFrequency in(r.kind, 8, 8, 1);
    in.AddLayer(0, LayerForm::Real);
    // The bad sizes go in only after AddLayer, which computes its vector lengths from the record.
    // A size of -8 would turn into a huge size_t there and the resize would throw.
    std::memcpy(in.record.sizes, r.sizes, sizeof r.sizes);
    ExpectRefusedUntouched(nullptr, &in.set, r.what);
    EXPECT_EQ(+in.item.pending, 1u) << r.what;
  }

  // From here on each input is sound except for the one thing changed. The missing layers are no
  // reason for a refusal, as RecordWithoutLayersGivesEmptyOutput shows.
  HostFrequency wrongType(1, 8, 8, 1);
  wrongType.item.typeId = DATA_LATTICE;
  ExpectRefusedUntouched(nullptr, &wrongType.set, "lattice item");
  HostFrequency noRecord(1, 8, 8, 1);
  noRecord.item.record = nullptr;
  ExpectRefusedUntouched(nullptr, &noRecord.set, "no record");
  HostFrequency noItems(1, 8, 8, 1);
  noItems.set.itemCount = 0;
  ExpectRefusedUntouched(nullptr, &noItems.set, "no items");
  HostFrequency nullItems(1, 8, 8, 1);
  nullItems.set.items = nullptr;
  ExpectRefusedUntouched(nullptr, &nullItems.set, "null item array");
  ExpectRefusedUntouched(nullptr, nullptr, "null set");
  HostFrequency good(1, 8, 8, 1);
  SetupBlock noData{nullptr, 12};
  ExpectRefusedUntouched(&noData, &good.set, "setup without data");
  FilterSetup shortSetup{};
  SetupBlock tooShort{&shortSetup, 8};
  ExpectRefusedUntouched(&tooShort, &good.set, "short setup");
  EXPECT_EQ(+good.item.pending, 1u);
  EXPECT_EQ(fault_heap::LiveBlocks(), 0);
}

TEST(FilterModule, EveryFailedAllocationReleasesEverything) {
  HostFrequency in(1, 16, 8, 4);
  in.AddLayer(0, LayerForm::Packed);
  in.AddLayer(1, LayerForm::Complex, 50.0f);
  in.AddLayer(3, LayerForm::Packed, 90.0f);
  FilterSettings settings(300, 100);
  // Packed layers 0 and 3 need two arrays each and complex layer 1 needs one, which makes the five
  // arrays counted below. The last callback demands that a failed call leaves the input item
  // pending.
  const long requests = SweepAllocations(
      [&]() -> void* { return Filter_MAIN_MODULE_FUNC(&settings.block, &in.set, nullptr); },
      [](void* set) { Filter_FREE_DATA(static_cast<DataSet*>(set)); },
      [&] { EXPECT_EQ(+in.item.pending, 1u); });
  // Set, items, record and five arrays.
  EXPECT_EQ(requests, 8);
}
