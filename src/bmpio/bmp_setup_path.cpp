/*
 * Checks the path in a setup block and returns a pointer into that block's own buffer, which must
 * therefore outlive the path's use.
 */
#include "bmpio/bmp_setup_path.h"

#include <cstring>

const char* SetupFilePath(const SetupBlock* setup) {
  if (setup == nullptr || setup->data == nullptr) return nullptr;
  const int32_t size = setup->size;
  if (size <= 0) return nullptr;
  const size_t limit = size < VX_FILE_PATH_BYTES ? static_cast<size_t>(size) : VX_FILE_PATH_BYTES;
  const auto* path = static_cast<const char*>(setup->data);
  if (std::memchr(path, '\0', limit) == nullptr || path[0] == '\0') return nullptr;
  return path;
}
