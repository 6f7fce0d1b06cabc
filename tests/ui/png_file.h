// Writes pictures as PNG files (8-bit RGB, stored without compression), so that the
// screenshots of the Windows test run need no image tool to be viewed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `rgb` holds width x height pixels, three bytes each, top row first.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
