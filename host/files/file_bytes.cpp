#include "files/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/result_file.h"

namespace cli {
namespace {

// Reads to the end; `expected` (the file's size when known) sizes the buffer at once.
bool ReadStream(std::FILE* file, size_t expected, std::vector<uint8_t>* bytes) {
  bytes->clear();
  bytes->resize(expected);
  size_t used = expected > 0 ? std::fread(bytes->data(), 1, expected, file) : 0;
  if (used < expected) {
    bytes->resize(used);
    return std::ferror(file) == 0;
  }
  // A file that ends at its known size stays in a buffer of that size: growing it would
  // copy the whole file into a buffer twice as large.
  const int next = std::fgetc(file);
  if (next == EOF) return std::ferror(file) == 0;
  bytes->push_back(static_cast<uint8_t>(next));
  ++used;
  // A file that grew since its size was taken: read on, in small steps, since little
  // more is expected.
  for (;;) {
    bytes->resize(used + 65536);
    const size_t got = std::fread(bytes->data() + used, 1, bytes->size() - used, file);
    used += got;
    if (got == 0 || used < bytes->size()) break;
  }
  bytes->resize(used);
  return std::ferror(file) == 0;
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) {
    *error = "cannot open (a directory)";
    return false;
  }
  // A stream has no size to read it by: it is staged into a file first, with its cap.
  if (path == kStandardStream || IdentifyFile(path, true).kind == FileKind::Stream) {
    *error = "cannot read (a stream that was not staged)";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = std::string("cannot open (") + std::strerror(errno) + ")";
    return false;
  }
  const auto size = std::filesystem::file_size(path, code);
  const bool read = ReadStream(file, code ? 0 : static_cast<size_t>(size), bytes);
  std::fclose(file);
  if (!read) *error = "cannot read (an error while reading)";
  return read;
}

bool ReadFileLead(const std::string& path, size_t count, std::vector<uint8_t>* bytes, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = std::string("cannot open (") + std::strerror(errno) + ")";
    return false;
  }
  bytes->resize(count);
  bytes->resize(std::fread(bytes->data(), 1, count, file));
  const bool read = std::ferror(file) == 0;
  std::fclose(file);
  if (!read) *error = "cannot read (an error while reading)";
  return read;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  ResultWriter writer;
  return writer.Open(path, error) && writer.Write(bytes.data(), bytes.size(), error) && writer.Commit(error);
}

}  // namespace cli
