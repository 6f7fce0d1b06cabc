#include "kernels/transform_tables.h"

#include <cmath>
#include <cstddef>

#include "frame/alloc_list.h"
#include "kernels/axis_lines.h"

namespace {

// A table of `count` unit complex values exp(i*k*theta), k = 0 ... count-1, from the one
// cosine and sine of the step angle. The recurrence carries its values in double, so
// the entries drift by about count double roundings and each is then rounded once to
// float.
void RotateOnward(float* table, int count, double c, double s) {
  double re = 1.0;
  double im = 0.0;
  table[0] = 1.0f;
  table[1] = 0.0f;
  for (int k = 1; k < count; ++k) {
    const double next = c * re - s * im;
    im = c * im + s * re;
    re = next;
    table[2 * k] = static_cast<float>(re);
    table[2 * k + 1] = static_cast<float>(im);
  }
}

}  // namespace

float* MakeTwiddleTable(const int16_t logSizes[3], float sign, int* allocCount, void** allocList) {
  const int n = 1 << LargestLog(logSizes);
  const size_t bytes = 8 * static_cast<size_t>(n - 1);
  float* table = static_cast<float*>(AllocListAlloc(allocCount, allocList, bytes == 0 ? 1 : bytes));
  if (table == nullptr || n < 2) return table;
  const double twoPi = 6.283185307179586;
  for (int length = 2; length <= n; length *= 2) {
    const double theta = twoPi / length;
    RotateOnward(table + 2 * (length / 2 - 1), length / 2, std::cos(theta), sign * std::sin(theta));
  }
  return table;
}

float* MakeCosineTable(const int16_t logSizes[3], int* allocCount, void** allocList) {
  const int n = 1 << LargestLog(logSizes);
  float* table = static_cast<float*>(AllocListAlloc(allocCount, allocList, 8 * static_cast<size_t>(n)));
  if (table == nullptr) return nullptr;
  const double pi = 3.141592653589793;
  RotateOnward(table, n, std::cos(pi / n), std::sin(pi / n));
  return table;
}
