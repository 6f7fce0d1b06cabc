// Setup blocks that the host builds itself from its options: the settings live in the
// object, the block points to them. Passed to a module's main function only; the host
// keeps ownership.
#pragma once

#include <cstring>
#include <string>

#include "vexlar/setup_blocks.h"

namespace cli {

template <typename Settings>
struct HostSetup {
  Settings settings{};
  SetupBlock block{};
  HostSetup() {
    block.data = &settings;
    block.size = static_cast<int32_t>(sizeof settings);
  }
  HostSetup(const HostSetup&) = delete;
  HostSetup& operator=(const HostSetup&) = delete;
};

// A file path block as the loader and saver take it; false when the path does not fit.
inline bool SetPath(HostSetup<FilePathSetup>& setup, const std::string& path) {
  if (path.empty() || path.size() >= sizeof setup.settings.path) return false;
  std::memset(setup.settings.path, 0, sizeof setup.settings.path);
  std::memcpy(setup.settings.path, path.data(), path.size());
  return true;
}

}  // namespace cli
