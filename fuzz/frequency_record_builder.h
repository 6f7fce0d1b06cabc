// Frequency-data input sets built from a fuzzer's bytes, for the targets that read
// FrequencyRecords. The bytes choose the kind, the sizes (mostly ones that suit the
// kind), origSizes, which layers exist, which carry a second array, their element
// types and the coefficient values; every buffer holds exactly the number of values
// that the declared sizes imply, so that a read beyond it is a real fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_bytes.h"
#include "vexlar/records.h"

class FuzzFrequencySet {
 public:
  static constexpr int16_t kMaxSize = 64;
  // The transform kinds whose layouts differ: the FFT's complex and packed layers, the
  // block DCT's multiples of 8.
  static constexpr int16_t kKindFft = 1;
  static constexpr int16_t kKindBlockDct = 3;

  explicit FuzzFrequencySet(FuzzBytes& bytes) {
    std::memset(&record_, 0, sizeof record_);
    const int16_t kind = PickKind(bytes);
    int16_t sizes[3], origSizes[3];
    for (int a = 0; a < 3; ++a) sizes[a] = PickSize(bytes, kind);
    for (int a = 0; a < 3; ++a) origSizes[a] = PickOrigSize(bytes, sizes[a]);
    record_.transformKind = kind;
    std::memcpy(record_.sizes, sizes, sizeof sizes);
    std::memcpy(record_.origSizes, origSizes, sizeof origSizes);
    const float scales[3] = {1.0f, 0.5f, 2.0f};
    std::memcpy(record_.scales, scales, sizeof scales);
    record_.imageFlag = bytes.Byte() & 1;
    std::memcpy(record_.text1, "fuzz", 5);
    std::memcpy(record_.text2, "record", 7);

    const size_t elements = ElementCount(sizes);
    const size_t planes = PlaneCount(sizes, elements);
    for (int i = 0; i < VX_LAYER_SLOTS; ++i) {
      record_.origLayerTypes[i] = PickElementType(bytes);
      if (!bytes.Chance(6)) continue;
      // The second array: the NyquistPlane of a packed FFT layer; other kinds ignore it.
      const bool second = bytes.Chance(kind == kKindFft ? 4 : 1);
      const bool complexLayer = kind == kKindFft && !second;
      Fill(main_[i], complexLayer ? 2 * elements : elements, bytes);
      record_.coefs[i] = main_[i].data();
      if (second) {
        Fill(second_[i], 2 * planes, bytes);
        record_.coefs2[i] = second_[i].data();
      }
    }
    item_.typeId = bytes.Chance(1) ? DATA_LATTICE : DATA_FREQUENCY;
    item_.record = &record_;
    item_.recordSize = static_cast<int32_t>(sizeof record_);
    item_.pending = 1;
    set_.itemCount = 1;
    set_.items = &item_;
  }
  FuzzFrequencySet(const FuzzFrequencySet&) = delete;
  FuzzFrequencySet& operator=(const FuzzFrequencySet&) = delete;

  // Values a layer of these sizes holds: unit and empty axes count once. Sizes above
  // kMaxSize suit no kind; their layers get a token buffer that a reader must refuse
  // unread.
  static size_t ElementCount(const int16_t sizes[3]) {
    size_t count = 1;
    for (int a = 0; a < 3; ++a) {
      if (sizes[a] > kMaxSize) return 1;
      if (sizes[a] > 1) count *= static_cast<size_t>(sizes[a]);
    }
    return count;
  }

  // Lines along the first non-unit axis: the values of a NyquistPlane.
  static size_t PlaneCount(const int16_t sizes[3], size_t elements) {
    for (int a = 0; a < 3; ++a)
      if (sizes[a] > 1 && sizes[a] <= kMaxSize) return elements / static_cast<size_t>(sizes[a]);
    return 1;
  }


  DataSet* Set() { return &set_; }
  const FrequencyRecord& Record() const { return record_; }
  uint32_t Pending() const { return item_.pending; }

 private:
  static int16_t PickKind(FuzzBytes& bytes) {
    const uint8_t b = bytes.Byte();
    if ((b & 0xF0) == 0xF0) return static_cast<int16_t>(static_cast<int8_t>(b & 0x0F) - 4);  // -4 ... 11
    return static_cast<int16_t>(1 + b % 4);
  }

  // Mostly sizes that suit the kind: powers of two, multiples of 8 for the block DCT.
  static int16_t PickSize(FuzzBytes& bytes, int16_t kind) {
    const uint8_t b = bytes.Byte();
    if ((b & 0xE0) == 0xE0) {
      // Unsuitable for every kind, or multiples of 8 that suit the block DCT only.
      static const int16_t odd[] = {0, -1, -8, 3, 5, 6, 12, 20, 24, 40, 48, 56, 100, 255, 32767, -32768};
      return odd[b & 0x0F];
    }
    if (kind == kKindBlockDct) return (b & 7) == 0 ? 1 : static_cast<int16_t>(8 * (1 + (b >> 3) % (kMaxSize / 8)));
    return static_cast<int16_t>(1 << (b % 7));  // 1 ... 64
  }

  static int16_t PickOrigSize(FuzzBytes& bytes, int16_t size) {
    const uint8_t b = bytes.Byte();
    if (size < 1) return size;
    if ((b & 0xF0) == 0xF0) return static_cast<int16_t>(size + 1 + (b & 0x0F));  // larger than the grid
    return static_cast<int16_t>(1 + b % size);
  }

  static int16_t PickElementType(FuzzBytes& bytes) {
    static const int16_t types[] = {ELEM_U8, ELEM_S8, ELEM_S16, ELEM_S32, ELEM_F32, ELEM_F64, ELEM_C64, ELEM_NONE};
    const uint8_t b = bytes.Byte();
    return (b & 0xF8) == 0xF8 ? static_cast<int16_t>(b) : types[b & 7];
  }

  static void Fill(std::vector<float>& buffer, size_t count, FuzzBytes& bytes) {
    buffer.resize(count);
    for (size_t i = 0; i < count; ++i)
      buffer[i] = bytes.Remaining() >= 4 ? bytes.Float() : static_cast<float>(i % 251 + 1);
  }

  FrequencyRecord record_;
  DataItem item_{};
  DataSet set_{};
  std::vector<float> main_[VX_LAYER_SLOTS];
  std::vector<float> second_[VX_LAYER_SLOTS];
};
