// Lattice and volume input sets built from a fuzzer's bytes as a careless or hostile
// host might pass them: sizes of any sign, also empty axes; layers of any element code,
// present or null; texts without a terminator; an item of another type, a set without
// items and a record shorter than its type's. The record is a heap block of exactly
// its recordSize bytes and every sample buffer holds exactly the samples the declared
// sizes imply (none for an empty or negative size, none for an unknown element code),
// so that any read beyond them is a real fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_bytes.h"
#include "vexlar/records.h"

// Bytes of one element of a lattice layer; 0 for a code that names no element type.
inline size_t FuzzElementBytes(int16_t type) {
  switch (type) {
    case ELEM_U8:
    case ELEM_S8: return 1;
    case ELEM_S16: return 2;
    case ELEM_S32:
    case ELEM_F32: return 4;
    case ELEM_F64:
    case ELEM_C64: return 8;
    default: return 0;
  }
}

// Samples a layer of these sizes holds: the product, or 0 when a size is 0 or negative.
inline size_t FuzzSampleCount(const int16_t sizes[3]) {
  size_t count = 1;
  for (int a = 0; a < 3; ++a) {
    if (sizes[a] <= 0) return 0;
    count *= static_cast<size_t>(sizes[a]);
  }
  return count;
}

template <typename Record>
class FuzzHostSet {
 public:
  FuzzHostSet(const FuzzHostSet&) = delete;
  FuzzHostSet& operator=(const FuzzHostSet&) = delete;

  DataSet* Set() { return &set_; }
  // The record as built, whatever part of it the host passes.
  const Record& Intended() const { return record_; }
  bool Whole() const { return whole_; }  // a well-formed set with the whole record
  uint32_t Pending() const { return items_[0].pending; }
  // False when the samples would take more memory than a fuzzing run should.
  bool Valid() const { return valid_; }

 protected:
  FuzzHostSet() { std::memset(&record_, 0, sizeof record_); }

  // Sizes mostly 1 ... `largest`, sometimes 0, negative or large; more than `maxSamples`
  // samples would only slow the run down and mark the set invalid.
  void PickSizes(FuzzBytes& bytes, int16_t sizes[3], int16_t largest, size_t maxSamples) {
    static const int16_t odd[] = {0, 0, -1, -2, -32768, 255, 1000, 32767};
    for (int a = 0; a < 3; ++a) {
      const uint8_t b = bytes.Byte();
      sizes[a] = (b & 0xE0) == 0xE0 ? odd[b & 7] : static_cast<int16_t>(1 + b % largest);
    }
    valid_ = FuzzSampleCount(sizes) <= maxSamples;
  }

  void PickTexts(FuzzBytes& bytes, char* text1, char* text2) {
    for (char* text : {text1, text2}) {
      // Mostly a short text, sometimes a field with no terminator at all.
      const size_t length = bytes.Chance(1) ? VX_TEXT_FIELD : bytes.Byte() % 16;
      for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
      if (length < VX_TEXT_FIELD) text[length] = '\0';
    }
  }

  // A buffer of `bytes` bytes owned by the set, its content from the input.
  void* NewBuffer(FuzzBytes& bytes, size_t size) {
    buffers_.emplace_back(new uint8_t[size]);
    uint8_t* buffer = buffers_.back().get();
    for (size_t i = 0; i < size; ++i) buffer[i] = bytes.Remaining() > 0 ? bytes.Byte() : static_cast<uint8_t>(i * 7);
    return buffer;
  }

  // The item and set around the record, mostly well formed.
  void Finish(FuzzBytes& bytes, int32_t typeId) {
    const uint8_t shape = bytes.Byte();
    int32_t recordSize = static_cast<int32_t>(sizeof(Record));
    if ((shape & 0x0F) == 0x0F) recordSize = static_cast<int32_t>(sizeof(Record) * (shape >> 4) / 16);
    block_.reset(new uint8_t[static_cast<size_t>(recordSize)]);
    std::memcpy(block_.get(), &record_, static_cast<size_t>(recordSize));
    for (DataItem& item : items_) item = DataItem{typeId, block_.get(), recordSize, 0, 0, 1};
    const uint8_t form = bytes.Byte();
    if ((form & 0x0F) == 0x0F) items_[0].typeId = form >> 4;
    set_.itemCount = (form & 0xF0) == 0xF0 ? 0 : (form & 0xF0) == 0xE0 ? 2 : 1;
    set_.items = (form & 0xF0) == 0xD0 ? nullptr : items_;
    whole_ = recordSize == static_cast<int32_t>(sizeof(Record)) && items_[0].typeId == typeId &&
             set_.itemCount >= 1 && set_.items != nullptr;
  }

  Record record_;

 private:
  std::unique_ptr<uint8_t[]> block_;
  std::vector<std::unique_ptr<uint8_t[]>> buffers_;
  DataItem items_[2] = {};
  DataSet set_{};
  bool valid_ = true;
  bool whole_ = false;
};

class FuzzLatticeSet : public FuzzHostSet<LatticeRecord> {
 public:
  FuzzLatticeSet(FuzzBytes& bytes, int16_t largest, size_t maxSamples) {
    int16_t sizes[3];
    PickSizes(bytes, sizes, largest, maxSamples);
    std::memcpy(record_.sizes, sizes, sizeof sizes);
    const float scales[3] = {1.0f, 0.5f, 2.0f};
    std::memcpy(record_.scales, scales, sizeof scales);
    const uint8_t flag = bytes.Byte();
    record_.imageFlag = (flag & 0xF0) == 0xF0 ? static_cast<int8_t>(flag) : flag & 1;
    PickTexts(bytes, record_.text1, record_.text2);
    const size_t samples = Valid() ? FuzzSampleCount(sizes) : 0;
    for (int k = 0; k < VX_LAYER_SLOTS; ++k) {
      record_.layerTypes[k] = PickElementType(bytes);
      if (!bytes.Chance(6)) continue;
      record_.layers[k] = NewBuffer(bytes, samples * FuzzElementBytes(record_.layerTypes[k]));
    }
    Finish(bytes, DATA_LATTICE);
  }

 private:
  static int16_t PickElementType(FuzzBytes& bytes) {
    static const int16_t types[] = {ELEM_U8, ELEM_S8, ELEM_S16, ELEM_S32, ELEM_F32, ELEM_F64, ELEM_C64, ELEM_NONE};
    const uint8_t b = bytes.Byte();
    return (b & 0xF8) == 0xF8 ? static_cast<int16_t>(static_cast<int8_t>(b)) : types[b & 7];
  }
};

class FuzzVolumeSet : public FuzzHostSet<VolumeRecord> {
 public:
  FuzzVolumeSet(FuzzBytes& bytes, int16_t largest, size_t maxSamples) {
    int16_t sizes[3];
    PickSizes(bytes, sizes, largest, maxSamples);
    std::memcpy(record_.sizes, sizes, sizeof sizes);
    const float scales[3] = {0.25f, 1.0f, 3.0f};
    std::memcpy(record_.scales, scales, sizeof scales);
    PickTexts(bytes, record_.text1, record_.text2);
    const size_t voxels = Valid() ? FuzzSampleCount(sizes) : 0;
    if (bytes.Chance(7)) record_.voxels = static_cast<int16_t*>(NewBuffer(bytes, voxels * sizeof(int16_t)));
    Finish(bytes, DATA_VOLUME);
  }
};
