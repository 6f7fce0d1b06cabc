// The Windows bitmap file as this library reads and writes it. What the loader accepts
// (header variants, palette, where the data starts, how much of it must be there) are
// the input rules shared with the host; the writing side is the library's own.
#pragma once

#include <cstdint>

#include "rules/input_rules.h"

using input_rules::BMP_RGB;
using input_rules::BmpHeader;
using input_rules::BmpRowBytes;
using input_rules::kBmpHeaderBytes;
using input_rules::kBmpInfoHeaderBytes;
using input_rules::kBmpSignature;
using input_rules::kPaletteEntryBytes;

void EncodeBmpHeader(const BmpHeader& header, uint8_t bytes[kBmpHeaderBytes]);

// Rows moved by one file read or write of 24-bit data: about a megabyte's worth (at
// least one row, at most h), since every call into the file system has a fixed cost.
int32_t BmpRowsPerTransfer(int64_t rowBytes, int32_t h);
