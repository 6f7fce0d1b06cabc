// Records a careless or hostile host may pass to any module: records shorter than their
// type's, and sizes that declare fewer samples than a full picture or grid. Every module
// must refuse them, or read no more than the record and its layers hold; the records
// and buffers here are heap blocks of exactly their declared size, so the sanitizer
// sees any read beyond them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "bmpio/bmp_module_calls.h"
#include "support/fault_heap.h"
#include "support/record_builders.h"
#include "vexlar/entry_points.h"

namespace {

using Module = std::function<DataSet*(DataSet*)>;

struct ModuleUnderTest {
  const char* name;
  int32_t inputType;
  Module run;
  VxFreeDataFunc release;  // null for the sink
};

DataSet* Saved(const TempFolder& folder, DataSet* input) {
  PathSetup setup(folder.Path("out.bmp"));
  return LatticeSaver_MAIN_MODULE_FUNC(&setup.block, input, nullptr);
}

// One frequency record of each form the inverse and the filter read: a 4 x 4 packed FFT.
struct StoredSpectrum {
  std::vector<uint8_t> picture = std::vector<uint8_t>(16, 7);
  DataSet* set = nullptr;
  StoredSpectrum() {
    HostLattice lattice(4, 4, 1);
    lattice.SetLayer(0, ELEM_U8, picture);
    set = ForwardTransform_MAIN_MODULE_FUNC(nullptr, &lattice.set, nullptr);
  }
  ~StoredSpectrum() { ForwardTransform_FREE_DATA(set); }
  StoredSpectrum(const StoredSpectrum&) = delete;
  StoredSpectrum& operator=(const StoredSpectrum&) = delete;
  const FrequencyRecord& record() const { return *static_cast<const FrequencyRecord*>(set->items[0].record); }
};

// A valid record of every input type, as bytes to cut short.
struct ValidInputs {
  std::vector<uint8_t> picture = std::vector<uint8_t>(16, 9);
  std::vector<int16_t> samples = std::vector<int16_t>(32, 5);
  HostLattice image{4, 4, 1};
  HostLattice scalar{4, 4, 2};
  HostVolume volume{4, 4, 2};
  StoredSpectrum spectrum;
  ValidInputs() {
    for (int k = 0; k < 3; ++k) image.SetLayer(k, ELEM_U8, picture);
    scalar.SetLayer(0, ELEM_S16, samples);
    scalar.record.imageFlag = 0;
  }
  const void* RecordFor(const ModuleUnderTest& m) const {
    if (m.inputType == DATA_VOLUME) return &volume.record;
    if (m.inputType == DATA_FREQUENCY) return &spectrum.record();
    return std::strcmp(m.name, "Lattice2Volume") == 0 ? &scalar.record : &image.record;
  }
};

std::vector<ModuleUnderTest> Modules(const TempFolder& folder) {
  return {
      {"ForwardTransform", DATA_LATTICE, [](DataSet* in) { return ForwardTransform_MAIN_MODULE_FUNC(nullptr, in, nullptr); },
       ForwardTransform_FREE_DATA},
      {"InverseTransform", DATA_FREQUENCY,
       [](DataSet* in) { return InverseTransform_MAIN_MODULE_FUNC(nullptr, in, nullptr); }, InverseTransform_FREE_DATA},
      {"Filter", DATA_FREQUENCY, [](DataSet* in) { return Filter_MAIN_MODULE_FUNC(nullptr, in, nullptr); },
       Filter_FREE_DATA},
      {"Volume2Lattice", DATA_VOLUME, [](DataSet* in) { return Volume2Lattice_MAIN_MODULE_FUNC(nullptr, in, nullptr); },
       Volume2Lattice_FREE_DATA},
      {"Lattice2Volume", DATA_LATTICE, [](DataSet* in) { return Lattice2Volume_MAIN_MODULE_FUNC(nullptr, in, nullptr); },
       Lattice2Volume_FREE_DATA},
      {"LatticeSaver", DATA_LATTICE, [&folder](DataSet* in) { return Saved(folder, in); }, nullptr},
  };
}

// A one-item set whose record is a heap block of `bytes` bytes, the first bytes of
// `valid`, with recordSize `bytes`.
struct ShortRecordSet {
  std::unique_ptr<uint8_t[]> record;
  DataItem item{};
  DataSet set{};
  ShortRecordSet(int32_t typeId, const void* valid, int32_t bytes) : record(new uint8_t[size_t(bytes)]) {
    std::memcpy(record.get(), valid, size_t(bytes));
    item = DataItem{typeId, record.get(), bytes, 0, 0, 1};
    set = DataSet{1, &item, 0};
  }
};

int32_t RecordBytes(int32_t typeId) {
  switch (typeId) {
    case DATA_LATTICE: return static_cast<int32_t>(sizeof(LatticeRecord));
    case DATA_VOLUME: return static_cast<int32_t>(sizeof(VolumeRecord));
    default: return static_cast<int32_t>(sizeof(FrequencyRecord));
  }
}

}  // namespace

// A record shorter than its type's is refused before anything is read or allocated; the
// same bytes with the full recordSize are accepted, so the size alone decides.
TEST(HostileRecords, EveryModuleRefusesARecordShorterThanItsType) {
  TempFolder folder;
  const ValidInputs valid;
  for (const ModuleUnderTest& m : Modules(folder)) {
    const int32_t full = RecordBytes(m.inputType);
    for (int32_t bytes : {10, full - 1, full}) {
      SCOPED_TRACE(::testing::Message() << m.name << ", recordSize " << bytes);
      ShortRecordSet input(m.inputType, valid.RecordFor(m), bytes);
      const long live = fault_heap::LiveBlocks();
      fault_heap::Reset();
      DataSet* out = m.run(&input.set);
      const bool accepted = m.release != nullptr ? out != nullptr : !folder.FileNames().empty();
      EXPECT_EQ(accepted, bytes == full);
      if (bytes < full) {
        EXPECT_EQ(fault_heap::Requests(), 0) << "allocated for a refused record";
        if (m.release != nullptr) {
          EXPECT_EQ(+input.item.pending, 1u);
        }
      }
      if (out != nullptr) m.release(out);
      EXPECT_EQ(fault_heap::LiveBlocks(), live);
      std::filesystem::remove(folder.Path("out.bmp"));
    }
  }
}

// The chain forward, inverse, saver on a 4 x 4 x 0 picture: the inverse restores
// layers of no samples, which the saver must not take for a 4 x 4 picture.
TEST(HostileRecords, APictureOfNoSlicesIsNotSaved) {
  TempFolder folder;
  std::unique_ptr<uint8_t[]> empty[3];
  HostLattice picture(4, 4, 0);
  for (int k = 0; k < 3; ++k) {
    empty[k].reset(new uint8_t[0]);
    picture.record.layers[k] = empty[k].get();
    picture.record.layerTypes[k] = ELEM_U8;
  }
  DataSet* spectrum = ForwardTransform_MAIN_MODULE_FUNC(nullptr, &picture.set, nullptr);
  ASSERT_NE(spectrum, nullptr);
  DataSet* restored = InverseTransform_MAIN_MODULE_FUNC(nullptr, spectrum, nullptr);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(+static_cast<const LatticeRecord*>(restored->items[0].record)->sizes[2], 0);
  fault_heap::Reset();
  Saved(folder, restored);
  EXPECT_EQ(fault_heap::Requests(), 0) << "allocated for a refused picture";
  EXPECT_TRUE(folder.FileNames().empty());
  InverseTransform_FREE_DATA(restored);
  ForwardTransform_FREE_DATA(spectrum);
}

// Lattices and volumes whose sizes declare no samples (an axis of 0) or a negative
// count, over buffers of no bytes at all: a module may accept them only without reading
// a sample, and refuses a negative count.
TEST(HostileRecords, EmptyAndNegativeSizesReadNoSample) {
  TempFolder folder;
  const int16_t shapes[][3] = {{4, 4, 0}, {4, 0, 4}, {0, 4, 4}, {4, 4, -1}, {-4, 4, 1}, {4, -1, 4}};
  for (const ModuleUnderTest& m : Modules(folder)) {
    if (m.inputType == DATA_FREQUENCY) continue;  // stored sizes below 1 are refused, tested with the modules
    for (const auto& shape : shapes) {
      SCOPED_TRACE(::testing::Message() << m.name << ", sizes " << shape[0] << " " << shape[1] << " " << shape[2]);
      const bool toVolume = std::strcmp(m.name, "Lattice2Volume") == 0;
      std::unique_ptr<uint8_t[]> empty[3];
      for (auto& block : empty) block.reset(new uint8_t[0]);
      HostLattice lattice(shape[0], shape[1], shape[2]);
      HostVolume volume(1, 1, 1);
      std::memcpy(volume.record.sizes, shape, sizeof volume.record.sizes);
      volume.record.voxels = reinterpret_cast<int16_t*>(empty[0].get());
      for (int k = 0; k < 3; ++k) {
        lattice.record.layers[k] = empty[k].get();
        lattice.record.layerTypes[k] = toVolume ? ELEM_S16 : ELEM_U8;
      }
      if (toVolume) lattice.record.imageFlag = 0;
      DataSet* input = m.inputType == DATA_VOLUME ? &volume.set : &lattice.set;
      const bool negative = shape[0] < 0 || shape[1] < 0 || shape[2] < 0;
      DataSet* out = m.run(input);
      if (negative) {
        EXPECT_EQ(out, nullptr);
      }
      if (out != nullptr) m.release(out);
      if (m.release == nullptr) {
        EXPECT_TRUE(folder.FileNames().empty());
      }
    }
  }
}
