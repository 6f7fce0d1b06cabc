// Inputs named in a file rather than on the command line (`--inputs-from`): lists too long
// for a command line, and lists that a scheduler hands out.
#pragma once

#include <string>
#include <vector>

namespace cli {

// The most an input list may hold; a longer one is refused rather than read.
constexpr size_t kLargestInputList = size_t{64} << 20;

// Appends the names in `path` ("-": standard input), one a line, or one per NUL-ended
// record with `nulSeparated`; empty lines are skipped and a name is taken as it is
// otherwise (spaces included). False with a message naming the list.
bool ReadInputList(const std::string& path, bool nulSeparated, std::vector<std::string>* inputs,
                   std::string* error);

}  // namespace cli
