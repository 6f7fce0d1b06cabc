#include "kernels/transform_tables.h"

#include <cmath>
#include <cstddef>

#include "frame/alloc_list.h"
#include "kernels/axis_lines.h"

namespace {

// Entries 1 ... count-1 of a table of unit complex values, each the one before it
// turned by the step angle whose cosine and sine are (c, s); entry 0 is the caller's.
// The recurrence runs in double and rounds each entry to float.
void RotateOnward(float* table, int count, double c, double s) {
  for (int k = 1; k < count; ++k) {
    const double re = table[2 * k - 2];
    const double im = table[2 * k - 1];
    table[2 * k] = static_cast<float>(c * re - s * im);
    table[2 * k + 1] = static_cast<float>(c * im + s * re);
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
    float* stage = table + 2 * (length / 2 - 1);
    stage[0] = 1.0f;
    stage[1] = 0.0f;
    const double theta = twoPi / length;
    const double c = static_cast<float>(std::cos(theta));
    const double s = static_cast<float>(sign * std::sin(theta));
    RotateOnward(stage, length / 2, c, s);
  }
  return table;
}

float* MakeCosineTable(const int16_t logSizes[3], int* allocCount, void** allocList) {
  const int n = 1 << LargestLog(logSizes);
  float* table = static_cast<float*>(AllocListAlloc(allocCount, allocList, 8 * static_cast<size_t>(n)));
  if (table == nullptr) return nullptr;
  const double pi = 3.141592653589793;
  const double c = static_cast<float>(std::cos(pi / n));
  const double s = static_cast<float>(std::sin(pi / n));
  table[0] = 1.0f;
  table[1] = 0.0f;
  RotateOnward(table, n, c, s);
  return table;
}
