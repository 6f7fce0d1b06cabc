// Runs the bitmap saver on an input set and checks what it wrote: a file exactly when
// the lattice is a writable picture, of the size its width and height give, whose
// unsigned-byte layers load back unchanged.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_checks.h"
#include "vexlar/entry_points.h"

// The saver's conversion table covers these codes; 0 (no layer) is refused below.
inline bool IsWritableLayer(const LatticeRecord& lattice, int k) {
  switch (lattice.layerTypes[k]) {
    case ELEM_U8: case ELEM_S8: case ELEM_S16: case ELEM_S32: case ELEM_F32: case ELEM_F64: case ELEM_C64:
      return lattice.layers[k] != nullptr;
    default: return false;
  }
}

inline bool IsWritablePicture(const LatticeRecord& lattice) {
  if (lattice.sizes[0] < 1 || lattice.sizes[1] < 1 || lattice.sizes[2] != 1 || lattice.imageFlag != 1) return false;
  for (int k = 0; k < 3; ++k)
    if (!IsWritableLayer(lattice, k)) return false;
  return true;
}

inline long FileBytes(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return -1;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  return size;
}

inline void RequireLoadsBack(const LatticeRecord& lattice, char* pathBuffer) {
  SetupBlock setup{pathBuffer, VX_FILE_PATH_BYTES};
  DataSet* set = LatticeLoader_MAIN_MODULE_FUNC(&setup, nullptr, nullptr);
  Require(set != nullptr);
  const auto& back = *static_cast<const LatticeRecord*>(set->items[0].record);
  Require(back.sizes[0] == lattice.sizes[0] && back.sizes[1] == lattice.sizes[1]);
  const size_t samples = static_cast<size_t>(lattice.sizes[0]) * static_cast<size_t>(lattice.sizes[1]);
  for (int k = 0; k < 3; ++k)
    if (lattice.layerTypes[k] == ELEM_U8) Require(std::memcmp(back.layers[k], lattice.layers[k], samples) == 0);
  LatticeLoader_FREE_DATA(set);
}

// `writable`: whether the saver must write this input (a well-formed set whose record is
// `lattice`, a writable picture).
inline void SaveAndCheck(const std::string& path, DataSet* input, const LatticeRecord& lattice, bool writable) {
  std::remove(path.c_str());
  char buffer[VX_FILE_PATH_BYTES] = {};
  if (path.size() >= sizeof buffer) return;
  std::memcpy(buffer, path.c_str(), path.size());
  SetupBlock setup{buffer, VX_FILE_PATH_BYTES};
  Require(LatticeSaver_MAIN_MODULE_FUNC(&setup, input, nullptr) == nullptr);
  const long bytes = FileBytes(path);
  Require((bytes >= 0) == writable);
  if (!writable) return;
  const long rowBytes = (3L * lattice.sizes[0] + 3) / 4 * 4;
  Require(bytes == 54 + rowBytes * lattice.sizes[1]);
  RequireLoadsBack(lattice, buffer);
  std::remove(path.c_str());
}
