#include "pipeline/memory_budget.h"

#include <algorithm>
#include <cstdio>

#include "library/byte_sizes.h"
#include "library/transform_sizes.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace cli {
namespace {

// Measured peaks of `run` (grey and colour PNG, BMP and TIFF of 4096 to 8192 pixels a
// side, padded and not) fit 4.3 bytes for each sample of the picture and 7.8 bytes for
// each element and layer of the padded grid; the figures below round both up.
constexpr double kBytesPerPictureSample = 4.5;  // the float planes the host holds
constexpr double kBytesPerGridElement = 8.0;    // the transform's output, its filtered copy, the inverse's result
constexpr double kBytesPerPaddedCopy = 4.0;     // the host's mirror or edge padding

int TransformedLayers(const PictureGeometry& geometry, uint32_t mask) {
  const uint32_t present = geometry.colour ? 7u : 1u;
  int layers = 0;
  for (int k = 0; k < 3; ++k) layers += (mask & present & (1u << k)) != 0 ? 1 : 0;
  return layers;
}

}  // namespace

uint64_t DefaultMemoryLimit() {
#if defined(_WIN32)
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  if (GlobalMemoryStatusEx(&status) == 0) return 0;
  // A 32-bit process cannot address more than its virtual space, whatever the machine has.
  return std::min<uint64_t>(status.ullTotalPhys, status.ullTotalVirtual);
#else
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  uint64_t limit = pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
  struct rlimit space;
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
    // The program's own code and libraries live in the same address space.
    const uint64_t usable = static_cast<uint64_t>(space.rlim_cur);
    limit = limit == 0 ? usable : std::min(limit, usable);
  }
  return limit;
#endif
}

bool MemoryBudget::Take(uint64_t bytes) {
  if (total_ == 0) return true;
  if (bytes > total_) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  freed_.wait(lock, [&] { return taken_ + bytes <= total_; });
  taken_ += bytes;
  return true;
}

void MemoryBudget::Give(uint64_t bytes) {
  if (total_ == 0 || bytes == 0) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    taken_ -= bytes;
  }
  freed_.notify_all();
}

MemoryReservation::~MemoryReservation() {
  if (budget_ != nullptr) budget_->Give(held_);
}

bool MemoryReservation::Take(uint64_t bytes, std::string* why) {
  if (budget_ == nullptr) return true;
  budget_->Give(held_);
  held_ = 0;
  if (!budget_->Take(bytes)) {
    *why = "the job needs about " + DescribeBytes(bytes) + " of memory, more than the " +
           DescribeBytes(budget_->total()) + " it may use (see --max-memory)";
    return false;
  }
  held_ = bytes;
  return true;
}

uint64_t EstimateTransformStep(double elements, int layers) {
  return static_cast<uint64_t>(kBytesPerGridElement * elements * layers);
}

uint64_t EstimatePicturePeak(const PictureGeometry& geometry, const PictureWork& work) {
  const double samples = static_cast<double>(geometry.width) * static_cast<double>(geometry.height) *
                         static_cast<double>(geometry.depth) * geometry.Planes();
  double grid = 1.0;
  bool grows = false;
  for (const int64_t side : {geometry.width, geometry.height, geometry.depth}) {
    const int64_t padded = PaddedSize(work.kind, side);
    grid *= static_cast<double>(padded);
    grows = grows || padded != side;
  }
  const int layers = TransformedLayers(geometry, work.layerMask);
  const double planes = kBytesPerPictureSample * samples;
  const double load = static_cast<double>(geometry.fileBytes) + samples * geometry.sampleBytes + planes;
  const double chain = planes + static_cast<double>(EstimateTransformStep(grid, layers)) +
                       (work.pad != PadMode::Zero && grows ? kBytesPerPaddedCopy * grid * layers : 0.0);
  const double save = planes + 2.0 * samples * work.outputSampleBytes;
  return static_cast<uint64_t>(std::max({load, chain, save}));
}

uint64_t EstimateVolumePeak(const int64_t sizes[3], int64_t volumes, int storedBytes, int32_t kind) {
  double grid = 1.0;
  for (int axis = 0; axis < 3; ++axis) grid *= static_cast<double>(PaddedSize(kind, sizes[axis]));
  const double voxels = static_cast<double>(sizes[0]) * static_cast<double>(sizes[1]) * static_cast<double>(sizes[2]) *
                        static_cast<double>(volumes);
  return static_cast<uint64_t>(voxels * (storedBytes + kBytesPerPictureSample) +
                               static_cast<double>(EstimateTransformStep(grid, 1)));
}

bool CheckVolumeMemory(uint64_t limit, uint64_t peak, const std::string& input, std::string* error) {
  MemoryBudget budget(limit);
  MemoryReservation reservation(&budget);
  std::string why;
  if (reservation.Take(peak, &why)) return true;
  *error = input + ": " + why;
  return false;
}

}  // namespace cli
