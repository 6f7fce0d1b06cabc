/*
 * Makes the small copy that a large picture is previewed on, and restates a filter request in that
 * copy's units. PreviewReduction picks the factor, ReducePicture averages squares of that side,
 * and ReducedRequest multiplies the frequencies; copy and request match only when both are given
 * the same factor.
 */
#include "studio/preview_picture.h"

#include <algorithm>
#include <vector>

namespace cli {
namespace {

// A negative bound is passed on as it is.
double Scaled(double bound, int factor) { return bound < 0.0 ? bound : bound * factor; }

// The mean of each factor x factor square of one page of a plane.
void ReducePage(const float* from, int64_t width, int64_t height, int factor, float* to, int64_t reducedWidth,
                int64_t reducedHeight) {
  std::vector<double> sums(static_cast<size_t>(reducedWidth));
  for (int64_t ry = 0; ry < reducedHeight; ++ry) {
    std::fill(sums.begin(), sums.end(), 0.0);
    const int64_t top = ry * factor, bottom = std::min(height, top + factor);
    for (int64_t y = top; y < bottom; ++y)
      for (int64_t x = 0; x < width; ++x) sums[static_cast<size_t>(x / factor)] += from[x + width * y];
    for (int64_t rx = 0; rx < reducedWidth; ++rx) {
      // With a width of 10 and a factor of 4 the last square has min(10, 12) - 8 = 2 columns, so
      // the mean divides by the pixels really summed.
      const int64_t across = std::min(width, (rx + 1) * factor) - rx * factor;
      to[rx + reducedWidth * ry] =
          static_cast<float>(sums[static_cast<size_t>(rx)] / static_cast<double>(across * (bottom - top)));
    }
  }
}

}  // namespace

int PreviewReduction(int64_t width, int64_t height, int64_t longest) {
  const int64_t side = std::max(width, height);
  // Rounded up: a side of 5000 within 2048 gives 3, as halving would leave 2500.
  return static_cast<int>(std::max<int64_t>(1, (side + longest - 1) / longest));
}

Raster ReducePicture(const Raster& picture, int factor) {
  Raster reduced = picture;
  // The planes copied with the rest are dropped, so that the copy gets planes of its reduced size.
  reduced.planes.clear();
  reduced.width = (picture.width + factor - 1) / factor;
  reduced.height = (picture.height + factor - 1) / factor;
  // A pixel of the copy is `factor` pixels long: its resolution is that much coarser.
  reduced.metadata.xResolution = picture.metadata.xResolution / factor;
  reduced.metadata.yResolution = picture.metadata.yResolution / factor;
  reduced.Allocate();
  const size_t page = static_cast<size_t>(picture.width * picture.height);
  const size_t reducedPage = static_cast<size_t>(reduced.width * reduced.height);
  for (size_t k = 0; k < picture.planes.size(); ++k)
    for (int64_t z = 0; z < picture.depth; ++z)
      ReducePage(picture.planes[k].data() + page * static_cast<size_t>(z), picture.width, picture.height, factor,
                 reduced.planes[k].data() + reducedPage * static_cast<size_t>(z), reduced.width, reduced.height);
  return reduced;
}

FilterRequest ReducedRequest(const FilterRequest& request, int32_t kind, int factor) {
  FilterRequest reduced = request;
  // This comes before the scaling below, which works on the fractions filled in here.
  if (request.hasBand && request.band.form == BandForm::Units) {
    reduced.band.fractions = BandFractions(request.band, kind);
    reduced.band.form = BandForm::Pass;  // the fractions say whether it stops
  }
  if (request.hasBand && !request.physicalUnits) {
    reduced.band.fractions.lower = Scaled(reduced.band.fractions.lower, factor);
    reduced.band.fractions.upper = Scaled(reduced.band.fractions.upper, factor);
  }
  for (NotchMask& notch : reduced.notches) {
    notch.fx *= factor;
    notch.fy *= factor;
    notch.radius *= factor;
  }
  return reduced;
}

}  // namespace cli
