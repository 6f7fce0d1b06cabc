// Sizes in bytes as the host's messages give them.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// "1.8 GiB", "730 MiB", "12 KiB", "300 bytes": the powers of 1024 that --max-memory takes.
std::string DescribeBytes(uint64_t bytes);

}  // namespace cli
