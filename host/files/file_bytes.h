// Whole files in and out of memory; `-` stands for standard output. Results
// are written as ResultWriter writes them: through a partial file of a unique name that
// takes the target's place only when complete, or directly to a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/file_identity.h"

namespace cli {

// A file sized by its length (a stream is staged first, see input_staging.h); false with
// "cannot open (...)" or "cannot read (...)".
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);
// The first `count` bytes of a file, or all of it when it is shorter; false with
// "cannot open (...)" or "cannot read (...)".
bool ReadFileLead(const std::string& path, size_t count, std::vector<uint8_t>* bytes, std::string* error);
// False with "cannot write (...)".
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace cli
