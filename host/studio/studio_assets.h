// The page's files, embedded in the program at build time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cli {

struct StudioAsset {
  const char* path;  // "/", "/studio.js", ...
  const char* type;  // its media type
  const uint8_t* data;
  size_t size;
};

struct StudioAssetList {
  const StudioAsset* first;
  size_t count;
  const StudioAsset* begin() const { return first; }
  const StudioAsset* end() const { return first + count; }
};

StudioAssetList StudioAssets();

}  // namespace cli
