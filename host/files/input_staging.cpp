/*
 * Gives each input a path to read from, copying first those that can be read only once. Stage
 * decides by the file's kind, OpenInput opens the stream, and CopyStream moves it into the
 * temporary file held by the StagedInput, which path() then names.
 */
#include "files/input_staging.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/file_identity.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace cli {
namespace {

std::FILE* OpenInput(const std::string& input) {
  if (input != kStandardStream) return std::fopen(input.c_str(), "rb");
#if defined(_WIN32)
  // Text mode would turn CR LF into LF and stop at a Ctrl-Z byte, which spoils binary data.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  return stdin;
}

// Copies `from` into the file at `to`; false with a message naming `input`.
bool CopyStream(std::FILE* from, const std::string& input, const std::string& to, std::string* error) {
  std::FILE* copy = std::fopen(to.c_str(), "wb");
  if (copy == nullptr) {
    *error = input + ": cannot keep a copy of the stream (" + std::strerror(errno) + ")";
    return false;
  }
  std::vector<char> buffer(1 << 16);
  int64_t total = 0;
  bool ok = true;
  size_t got = 0;
  while (ok && (got = std::fread(buffer.data(), 1, buffer.size(), from)) > 0) {
    total += static_cast<int64_t>(got);
    // Checked before the write, so the copy never passes the cap: 1073807360 bytes are taken, one
    // more is refused.
    if (total > kLargestStreamedInput) {
      *error = input + ": the stream holds more than the " + std::to_string(kLargestStreamedInput) +
               " bytes taken (1 GiB and 64 KiB)";
      ok = false;
    } else if (std::fwrite(buffer.data(), 1, got, copy) != got) {
      *error = input + ": cannot keep a copy of the stream (" + std::strerror(errno) + ")";
      ok = false;
    }
  }
  // A read of zero bytes means either the end or an error, and only ferror tells them apart.
  if (ok && std::ferror(from) != 0) {
    *error = input + ": cannot read (" + std::strerror(errno) + ")";
    ok = false;
  }
  // The copy is closed in every case, but an earlier message is not overwritten.
  if (std::fclose(copy) != 0 && ok) {
    *error = input + ": cannot keep a copy of the stream (" + std::strerror(errno) + ")";
    ok = false;
  }
  return ok;
}

}  // namespace

bool StagedInput::Stage(const std::string& input, std::string* error) {
  path_ = input;
  // A missing name also returns true here, so its failure comes up when the path is opened.
  if (input != kStandardStream && IdentifyFile(input, true).kind != FileKind::Stream) return true;
  const std::string name = input == kStandardStream ? std::string("standard input") : input;
  std::FILE* from = OpenInput(input);
  if (from == nullptr) {
    *error = name + ": cannot open (" + std::strerror(errno) + ")";
    return false;
  }
  const bool copied = copy_.CreateTemporary(error) && CopyStream(from, name, copy_.path(), error);
  if (from != stdin) std::fclose(from);
  // Switched only after a complete copy; until then the path stays the name as given.
  if (copied) path_ = copy_.path();
  return copied;
}

}  // namespace cli
