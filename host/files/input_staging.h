// Inputs that can be read only once, in order: standard input ("-"), pipes and FIFOs,
// character devices. They are copied whole into a temporary file first, which the
// picture and volume readers and the library then read like any other file. Every
// stream input of every command goes through here, so one cap holds for all of them:
// an endless device such as /dev/zero is refused at the cap, never read into memory.
#pragma once

#include <cstdint>
#include <string>

#include "files/result_file.h"

namespace cli {

// The most a stream may hold: the largest volume's data and its header.
constexpr int64_t kLargestStreamedInput = (int64_t{1} << 30) + 65536;

class StagedInput {
 public:
  // A regular file (or a name that does not open) is read where it is; a stream is
  // copied. False with a message naming the input ("standard input" for "-") when the
  // copy fails or is too long.
  bool Stage(const std::string& input, std::string* error);
  // Where to read the input.
  const std::string& path() const { return path_; }

 private:
  PartialFile copy_;
  std::string path_;
};

}  // namespace cli
