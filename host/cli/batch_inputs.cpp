/*
 * Reads a list of input names, from a file or standard input, into the caller's vector. The list
 * is staged first, which gives a path whose size is checked before the bytes are loaded and cut at
 * the separator.
 */
#include "cli/batch_inputs.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "files/file_bytes.h"
#include "files/input_staging.h"

namespace cli {

bool ReadInputList(const std::string& path, bool nulSeparated, std::vector<std::string>* inputs,
                   std::string* error) {
  const std::string name = path == "-" ? "the input list on standard input" : path;
  StagedInput staged;
  if (!staged.Stage(path, error)) return false;
  std::error_code sizeError;
  const uintmax_t size = std::filesystem::file_size(staged.path(), sizeError);
  // A size that cannot be told is no failure here; the read below then decides.
  if (!sizeError && size > kLargestInputList) {
    *error = name + ": an input list holds at most 64 MiB of names";
    return false;
  }
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadFileBytes(staged.path(), &bytes, &why)) {
    *error = name + ": " + why;
    return false;
  }
  const char separator = nulSeparated ? '\0' : '\n';
  std::string entry;
  // Runs one step past the last byte, so that a final name without a separator is stored too.
  for (size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && static_cast<char>(bytes[i]) != separator) {
      entry += static_cast<char>(bytes[i]);
      continue;
    }
    // A list written on Windows ends its lines with CR LF.
    if (!nulSeparated && !entry.empty() && entry.back() == '\r') entry.pop_back();
    if (!entry.empty()) inputs->push_back(entry);
    entry.clear();
  }
  return true;
}

}  // namespace cli
