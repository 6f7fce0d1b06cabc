/*
 * Derives both answers from VisitRealType's table, so only the complex type needs a size of its
 * own.
 */
#include "frame/element_types.h"

int ElementSize(int16_t type) {
  if (type == ELEM_C64) return 2 * static_cast<int>(sizeof(float));
  int size = -1;
  VisitRealType(type, [&size](auto zero) { size = static_cast<int>(sizeof zero); });
  return size;
}

bool IsRealType(int16_t type) {
  return VisitRealType(type, [](auto) {});
}
