// Whole files in and out of memory; `-` stands for standard input or output. Results
// are written as ResultWriter writes them: through a partial file of a unique name that
// takes the target's place only when complete, or directly to a stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file_identity.h"

namespace cli {


// False with "cannot open (...)" or "cannot read (...)".
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);
// False with "cannot write (...)".
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// A file of a new name in the temporary folder, for the modules that read or write only
// named files when the host works on standard input or output. Removed when it goes.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& suffix);
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace cli
