// The file a save to a path really writes: symbolic links (on Windows, reparse points
// that link) are followed to the file they name, which may not exist yet, and what is
// there must be a regular file, so that a save never replaces a link, a folder, a device
// or a pipe.
#pragma once

#include <cstddef>

constexpr size_t kSaveTargetPathBytes = 4096;

struct SaveTarget {
  char path[kSaveTargetPathBytes] = {};  // the file to write, links followed
  bool exists = false;
  bool sharedByLinks = false;  // other hard links name the same file
};

// Resolves `path`; false when it names something other than a regular file or a new
// one, when a link cannot be followed, or when the resolved path does not fit.
bool ResolveSaveTarget(const char* path, SaveTarget* target);
