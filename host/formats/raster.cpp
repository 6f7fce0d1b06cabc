#include "formats/raster.h"

namespace cli {

bool CheckRasterShape(const Raster& raster, std::string* why) {
  const auto inRange = [](int64_t side) { return side >= 1 && side <= kLargestSide; };
  if (!inRange(raster.width) || !inRange(raster.height) || !inRange(raster.depth)) {
    *why = std::to_string(raster.width) + " x " + std::to_string(raster.height) +
           (raster.depth > 1 ? " x " + std::to_string(raster.depth) : "") + " pixels (each side must be 1 to " +
           std::to_string(kLargestSide) + ")";
    return false;
  }
  if (static_cast<int64_t>(raster.PlaneSize()) * raster.PlaneCount() > kLargestSampleCount) {
    *why = "more than " + std::to_string(kLargestSampleCount) + " samples";
    return false;
  }
  return true;
}

}  // namespace cli
