#include "bmpio/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Numbers the attempts of every save of this process, threads included.
std::atomic<uint32_t> nextAttempt{0};

#if defined(_WIN32)
bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }
unsigned long ProcessId() { return static_cast<unsigned long>(_getpid()); }

// A new file that did not exist before, so another file is never overwritten.
FILE* CreateNewFile(const char* path, const SaveTarget&) {
  const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) _close(fd);
  return file;
}

int MoveOver(const char* from, const char* to) { return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0; }
#else
bool IsSeparator(char c) { return c == '/'; }
unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

// A new file that did not exist before; it takes the permissions of the file it will
// replace, so saving over a private file keeps it private.
FILE* CreateNewFile(const char* path, const SaveTarget& target) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return nullptr;
  struct stat existing;
  if (target.exists && stat(target.path, &existing) == 0) fchmod(fd, existing.st_mode & 07777);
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

// Copies the whole of `from` over the content of `to`, which stays the same file, and
// cuts `to` to the length copied.
int CopyInPlace(const char* from, const char* to) {
  FILE* source = std::fopen(from, "rb");
  if (source == nullptr) return 0;
  FILE* target = std::fopen(to, "r+b");
  int ok = target != nullptr;
  uint64_t copied = 0;
  char buffer[1 << 14];
  for (size_t got; ok && (got = std::fread(buffer, 1, sizeof buffer, source)) > 0; copied += got)
    ok = std::fwrite(buffer, 1, got, target) == got;
  ok = ok && !std::ferror(source);
  std::fclose(source);
  if (target == nullptr) return 0;
  ok = std::fflush(target) == 0 && ok;
#if defined(_WIN32)
  ok = ok && _chsize_s(_fileno(target), static_cast<__int64>(copied)) == 0;
#else
  ok = ok && ftruncate(fileno(target), static_cast<off_t>(copied)) == 0;
#endif
  return std::fclose(target) == 0 && ok;
}

}  // namespace

int BeginReplacement(const char* target, FileReplacement& replacement) {
  if (!ResolveSaveTarget(target, &replacement.target)) return 0;
  const char* real = replacement.target.path;
  const int folderLength = FolderLength(real);
  for (;;) {
    const uint32_t attempt = nextAttempt++;
    const int length = std::snprintf(replacement.tempPath, sizeof replacement.tempPath, "%.*s~vx%lx-%lx.tmp",
                                     folderLength, real, ProcessId(), static_cast<unsigned long>(attempt));
    if (length < 0 || length >= static_cast<int>(sizeof replacement.tempPath)) return 0;
    replacement.file = CreateNewFile(replacement.tempPath, replacement.target);
    if (replacement.file != nullptr) return 1;
    if (errno != EEXIST) return 0;  // only a name already taken is worth another try
  }
}

int FinishReplacement(FileReplacement& replacement, int complete) {
  const int closed = std::fclose(replacement.file) == 0;
  replacement.file = nullptr;
  const char* real = replacement.target.path;
  if (complete && closed) {
    if (!replacement.target.sharedByLinks && MoveOver(replacement.tempPath, real)) return 1;
    if (replacement.target.sharedByLinks && CopyInPlace(replacement.tempPath, real)) {
      std::remove(replacement.tempPath);
      return 1;
    }
  }
  std::remove(replacement.tempPath);
  return 0;
}
