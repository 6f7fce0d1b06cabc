#include "bmpio/file_replace.h"

#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr int kNameAttempts = 64;

#if defined(_WIN32)
unsigned long ProcessId() { return static_cast<unsigned long>(_getpid()); }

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
unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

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

}  // namespace

int BeginReplacement(const char* target, FileReplacement& replacement) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const int length = std::snprintf(replacement.tempPath, sizeof replacement.tempPath, "%s.%lu-%d.tmp", target,
                                     ProcessId(), attempt);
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
