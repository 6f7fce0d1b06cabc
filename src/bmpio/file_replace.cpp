#include "bmpio/file_replace.h"

#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr int kNameAttempts = 64;

#if defined(_WIN32)
bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// A new file that did not exist before, so another file is never overwritten.
FILE* CreateNewFile(const char* path, const char*) {
  const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) _close(fd);
  return file;
}

int MoveOver(const char* from, const char* to) { return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0; }
#else
bool IsSeparator(char c) { return c == '/'; }

// A new file that did not exist before; it takes the permissions of the file it will
// replace, so saving over a private file keeps it private.
FILE* CreateNewFile(const char* path, const char* target) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return nullptr;
  struct stat existing;
  if (stat(target, &existing) == 0) fchmod(fd, existing.st_mode & 07777);
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) close(fd);
  return file;
}

int MoveOver(const char* from, const char* to) { return std::rename(from, to) == 0; }
#endif

// Characters of `path` up to and including its last folder separator (0 for a bare
// name): the temporary goes into the same folder, so the final move stays on one disk.
int FolderLength(const char* path) {
  int length = 0;
  for (int i = 0; path[i] != '\0'; ++i)
    if (IsSeparator(path[i])) length = i + 1;
  return length;
}

}  // namespace

int BeginReplacement(const char* target, FileReplacement& replacement) {
  const int folderLength = FolderLength(target);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const int length = std::snprintf(replacement.tempPath, sizeof replacement.tempPath, "%.*s~vx%d.tmp",
                                     folderLength, target, attempt);
    if (length < 0 || length >= static_cast<int>(sizeof replacement.tempPath)) return 0;
    replacement.file = CreateNewFile(replacement.tempPath, target);
    if (replacement.file != nullptr) return 1;
    if (errno != EEXIST) return 0;  // only a name already taken is worth another try
  }
  return 0;
}

int FinishReplacement(FileReplacement& replacement, const char* target, int complete) {
  const int closed = std::fclose(replacement.file) == 0;
  replacement.file = nullptr;
  if (complete && closed && MoveOver(replacement.tempPath, target)) return 1;
  std::remove(replacement.tempPath);
  return 0;
}
