#include "bmpio/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <initializer_list>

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

// A new file beside `real` under a fresh temporary name, written to `path`; null when no
// name can be taken.
FILE* CreateTemporary(const char* real, const SaveTarget& target, char* path, size_t size) {
  const int folderLength = FolderLength(real);
  for (;;) {
    const uint32_t attempt = nextAttempt++;
    const int length = std::snprintf(path, size, "%.*s~vx%lx-%lx.tmp", folderLength, real, ProcessId(),
                                     static_cast<unsigned long>(attempt));
    if (length < 0 || length >= static_cast<int>(size)) return nullptr;
    FILE* file = CreateNewFile(path, target);
    if (file != nullptr) return file;
    if (errno != EEXIST) return nullptr;  // only a name already taken is worth another try
  }
}

int CutTo(FILE* file, uint64_t length) {
#if defined(_WIN32)
  return _chsize_s(_fileno(file), static_cast<__int64>(length)) == 0;
#else
  return ftruncate(fileno(file), static_cast<off_t>(length)) == 0;
#endif
}

// Copies the whole of `from` over `to` from its start and cuts `to` to the length copied.
int CopyContent(FILE* from, FILE* to) {
  if (std::fseek(from, 0, SEEK_SET) != 0 || std::fseek(to, 0, SEEK_SET) != 0) return 0;
  uint64_t copied = 0;
  char buffer[1 << 14];
  int ok = 1;
  for (size_t got; ok && (got = std::fread(buffer, 1, sizeof buffer, from)) > 0; copied += got)
    ok = std::fwrite(buffer, 1, got, to) == got;
  ok = ok && !std::ferror(from);
  ok = std::fflush(to) == 0 && ok;
  return ok && CutTo(to, copied);
}

int64_t LengthOf(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
#if defined(_WIN32)
  return _ftelli64(file);
#else
  return static_cast<int64_t>(ftello(file));
#endif
}

// Takes the disk space of `length` bytes for `file` before any byte of it changes.
int Reserve(FILE* file, int64_t length) {
  if (std::fflush(file) != 0) return 0;
#if defined(_WIN32)
  return length <= LengthOf(file) || _chsize_s(_fileno(file), static_cast<__int64>(length)) == 0;
#else
  const int status = posix_fallocate(fileno(file), 0, static_cast<off_t>(length));
  return status == 0 || status == EOPNOTSUPP || status == EINVAL;
#endif
}

// Rewrites `to` in place with the content of `from`, so that every hard link of `to`
// sees it. Nothing is changed until a copy of the old content is kept beside `to` and
// the new length is reserved; a rewrite that fails all the same puts the old content
// back, so a full disk leaves the links holding the old file.
int CopyInPlace(const char* from, const char* to, const SaveTarget& target) {
  char keepPath[kSaveTargetPathBytes];
  FILE* source = std::fopen(from, "rb");
  FILE* file = std::fopen(to, "r+b");
  FILE* keep = source != nullptr && file != nullptr ? CreateTemporary(to, target, keepPath, sizeof keepPath) : nullptr;
  if (keep != nullptr) std::fclose(keep);
  keep = keep != nullptr ? std::fopen(keepPath, "r+b") : nullptr;
  int ok = keep != nullptr && CopyContent(file, keep) && Reserve(file, LengthOf(source));
  if (ok && !CopyContent(source, file)) {
    CopyContent(keep, file);
    ok = 0;
  }
  for (FILE* open : {source, file, keep})
    if (open != nullptr && std::fclose(open) != 0) ok = 0;
  if (keep != nullptr) std::remove(keepPath);
  return ok;
}

}  // namespace

int BeginReplacement(const char* target, FileReplacement& replacement) {
  if (!ResolveSaveTarget(target, &replacement.target)) return 0;
  replacement.file =
      CreateTemporary(replacement.target.path, replacement.target, replacement.tempPath, sizeof replacement.tempPath);
  return replacement.file != nullptr;
}

int FinishReplacement(FileReplacement& replacement, int complete) {
  const int closed = std::fclose(replacement.file) == 0;
  replacement.file = nullptr;
  const char* real = replacement.target.path;
  if (complete && closed) {
    if (!replacement.target.sharedByLinks && MoveOver(replacement.tempPath, real)) return 1;
    if (replacement.target.sharedByLinks && CopyInPlace(replacement.tempPath, real, replacement.target)) {
      std::remove(replacement.tempPath);
      return 1;
    }
  }
  std::remove(replacement.tempPath);
  return 0;
}
