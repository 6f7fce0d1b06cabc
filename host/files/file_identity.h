// Which file a name stands for. Two names are the same file when they reach the same
// device and inode (on Windows the same volume serial number and file index), however
// they are spelt: relative or absolute, through a link, in another letter case.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

enum class FileKind {
  Missing,  // nothing by that name (or it cannot be looked at)
  Regular,
  Folder,
  Stream,   // a character device, a pipe or FIFO, a socket: written and read in order
  Other,    // a block device and anything else
};

struct FileIdentity {
  FileKind kind = FileKind::Missing;
  uint64_t device = 0;
  uint64_t index = 0;
};

// The file `path` reaches, links followed; "-" stands for standard input when `input`,
// for standard output otherwise.
FileIdentity IdentifyFile(const std::string& path, bool input);

// The name that stands for standard input or output.
constexpr char kStandardStream[] = "-";

}  // namespace cli
