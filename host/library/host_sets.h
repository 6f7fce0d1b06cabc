// Data sets the host makes itself: a padded or cropped lattice, the slices of a stack
// gathered into one. Each is one item whose record and arrays the host keeps; handed
// out as an OwnedSet, it goes back to the host's own release, not to a module's
// FREE_DATA, and a module may read it like any other input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "library/library_session.h"
#include "vexlar/records.h"

namespace cli {

class HostSet {
 public:
  HostSet(int32_t typeId, const void* record, size_t recordSize);
  HostSet(const HostSet&) = delete;
  HostSet& operator=(const HostSet&) = delete;

  void* record() { return record_.get(); }
  // A buffer of `bytes` that lives as long as the set, aligned for any element. Its
  // contents are undefined: every caller writes all of it.
  void* AddBuffer(size_t bytes);
  // Hands the set over; the OwnedSet releases it.
  static OwnedSet Own(std::unique_ptr<HostSet> set);

 private:
  // The release function sees only the DataSet, the first member of this block.
  struct Block {
    DataSet set;
    HostSet* owner;
  };
  static int VX_CALL Release(DataSet* set);

  Block block_{};
  DataItem item_{};
  std::unique_ptr<unsigned char[]> record_;
  std::vector<std::unique_ptr<unsigned char[]>> buffers_;
};

// Makes `set` the set of the one item `item`, which stands for `record` of `typeId`: how
// the host hands a record it holds to a module call.
void MakeOneItemSet(int32_t typeId, void* record, size_t recordSize, DataItem* item, DataSet* set);

// Bytes of one sample of a lattice layer type; 0 for an unknown type.
size_t ElementBytes(int16_t type);

// Frequency data with the header and values of `record` in arrays of its own, for a
// step that changes the values of a set someone keeps.
OwnedSet CopyOfFrequencySet(const FrequencyRecord& record);

}  // namespace cli
