// The element types of lattice layers, written once: their byte sizes, which of them are
// real, the C++ type each code stands for, and element access that needs no alignment
// (host buffers carry no alignment promise, so every element moves bytewise).
#pragma once

#include <cstdint>
#include <cstring>

#include "vexlar/records.h"

// Byte size of an element type, -1 for a code that names none (0, no layer, included).
int ElementSize(int16_t type);

// True for the six real element types; false for the complex one and unknown codes.
bool IsRealType(int16_t type);

// Calls visit(T{}) with the C++ type of a real element type and returns true; returns
// false, without calling, for the complex type and unknown codes.
template <typename Visit>
bool VisitRealType(int16_t type, Visit&& visit) {
  switch (type) {
    case ELEM_U8: visit(uint8_t{}); return true;
    case ELEM_S8: visit(int8_t{}); return true;
    case ELEM_S16: visit(int16_t{}); return true;
    case ELEM_S32: visit(int32_t{}); return true;
    case ELEM_F32: visit(float{}); return true;
    case ELEM_F64: visit(double{}); return true;
    default: return false;
  }
}

// Element `index` of an array of T that starts at `base`.
template <typename T>
T LoadElement(const void* base, int64_t index) {
  T value;
  std::memcpy(&value, static_cast<const unsigned char*>(base) + index * static_cast<int64_t>(sizeof(T)), sizeof(T));
  return value;
}

template <typename T>
void StoreElement(void* base, int64_t index, T value) {
  std::memcpy(static_cast<unsigned char*>(base) + index * static_cast<int64_t>(sizeof(T)), &value, sizeof(T));
}
