// The memory the jobs of one run may hold at once, and what a job is expected to need at
// its peak. A picture's peak is estimated from its header before any pixel is decoded;
// a job whose estimate exceeds the whole budget is refused, and the jobs of a batch
// (`-j N`) take their estimates from one budget, so that a job waits while the others
// hold what it needs instead of running the machine out of memory.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "filtering/filter_request.h"
#include "formats/picture_geometry.h"
#include "library/byte_sizes.h"

namespace cli {

// The machine's physical memory, or the process's address-space limit when that is
// lower; 0 when neither is known.
uint64_t DefaultMemoryLimit();

class MemoryBudget {
 public:
  // `total` bytes in all; 0: no limit.
  explicit MemoryBudget(uint64_t total) : total_(total) {}
  uint64_t total() const { return total_; }
  // Waits until `bytes` are free and takes them; false at once when they exceed the total.
  bool Take(uint64_t bytes);
  void Give(uint64_t bytes);

 private:
  const uint64_t total_;
  uint64_t taken_ = 0;
  std::mutex mutex_;
  std::condition_variable freed_;
};

// What one job holds of a budget, given back when the job ends.
class MemoryReservation {
 public:
  explicit MemoryReservation(MemoryBudget* budget) : budget_(budget) {}
  ~MemoryReservation();
  MemoryReservation(const MemoryReservation&) = delete;
  MemoryReservation& operator=(const MemoryReservation&) = delete;
  // Takes `bytes` for the job (after what it already holds is given back); false with a
  // reason naming both sizes when the budget can never hold them.
  bool Take(uint64_t bytes, std::string* why);

 private:
  MemoryBudget* budget_;
  uint64_t held_ = 0;
};

// The parts of a picture job that its peak depends on.
struct PictureWork {
  int32_t kind = 0;         // the transform
  uint32_t layerMask = 15;  // the layers asked for
  PadMode pad = PadMode::Zero;
  int outputSampleBytes = 1;
};

// The estimated peak of a picture job, the largest of: loading (the file, the decoded
// rows and the float planes), the chain (the planes, the padded copy, the transform's
// output and its filtered copy, the inverse's float result) and saving (the planes and
// the encoded file).
uint64_t EstimatePicturePeak(const PictureGeometry& geometry, const PictureWork& work);

// The estimated peak of a volume job from its header: the voxels as the file stores them
// (`storedBytes` each), their floats, and the transform of one volume of `sizes` at a time
// (a series of `volumes` is filtered volume by volume).
uint64_t EstimateVolumePeak(const int64_t sizes[3], int64_t volumes, int storedBytes, int32_t kind);

// Refuses, with the budget's message, a volume job whose estimated peak exceeds `limit`
// bytes (0: no limit).
bool CheckVolumeMemory(uint64_t limit, uint64_t peak, const std::string& input, std::string* error);

// What the forward or inverse transform of `layers` layers on a padded grid of
// `elements` needs: its output and working arrays.
uint64_t EstimateTransformStep(double elements, int layers);

}  // namespace cli
