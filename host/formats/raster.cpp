/*
 * Checks a raster's sizes against the host's limits and derives a pixel's length from the
 * resolution.
 */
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
  // With each side already limited to 32767, the product of three sides and four planes stays
  // below 2^47 and fits 64 bits.
  if (static_cast<int64_t>(raster.PlaneSize()) * raster.PlaneCount() > kLargestSampleCount) {
    *why = "more than " + std::to_string(kLargestSampleCount) + " samples";
    return false;
  }
  return true;
}

bool PixelSpacing(const PictureMetadata& metadata, double spacing[2]) {
  using Unit = PictureMetadata::Unit;
  // 2000 per metre is 20 per centimetre, a spacing of 0.05.
  const double perUnit = metadata.unit == Unit::Metre ? 0.01 : 1.0;
  // The negated comparisons also reject NaN.
  if (metadata.unit == Unit::None || !(metadata.xResolution > 0.0) || !(metadata.yResolution > 0.0)) return false;
  spacing[0] = 1.0 / (metadata.xResolution * perUnit);
  spacing[1] = 1.0 / (metadata.yResolution * perUnit);
  return true;
}

}  // namespace cli
