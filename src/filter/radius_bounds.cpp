#include "filter/radius_bounds.h"

#include <algorithm>

#include "filter/circle_tracer.h"

namespace {

// Bounds are limited before the shift so that it cannot overflow (the shift is at most
// 14 - 9 for the grids that sizes can have); a radius this large already reaches past
// every position of the largest grid.
int32_t BoundToRadius(int32_t bound, int shift) {
  if (bound <= 0) return -1;
  const int32_t value = std::min(bound - 1, kMaxTraceRadius);
  const int32_t radius = shift >= 0 ? value << std::min(shift, 16) : value >> -shift;
  return std::min(radius, kMaxTraceRadius);
}

}  // namespace

RadiusBounds PrepareRadiusBounds(const int16_t logSizes[3], int32_t low, int32_t high, int symmetric) {
  RadiusBounds bounds{};
  bounds.outside = low > high ? 1 : 0;
  const int m0 = logSizes[0], m1 = logSizes[1], m2 = logSizes[2];
  const int maxLog = std::max({m0, m1, m2});
  const int shift = maxLog - (symmetric ? 10 : 9);
  bounds.lower = BoundToRadius(bounds.outside ? high : low, shift);
  bounds.upper = BoundToRadius(bounds.outside ? low : high, shift);

  const int grid1 = std::max(m0, m1);
  bounds.gridLog[0] = grid1;
  bounds.gridLog[1] = maxLog;
  bounds.stride[0] = 1 << (grid1 - m1);
  bounds.stride[1] = 1 << (maxLog - m2);
  bounds.shrink[0] = grid1 - m0;
  bounds.shrink[1] = maxLog - grid1;
  return bounds;
}
