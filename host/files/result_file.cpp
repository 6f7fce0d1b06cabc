#include "files/result_file.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "files/file_identity.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace cli {
namespace {

namespace fs = std::filesystem;

#if defined(_WIN32)
int OpenExclusive(const std::string& path) {
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int OpenStream(const std::string& path) { return _open(path.c_str(), _O_WRONLY | _O_BINARY); }
int StandardOutput() {
  _setmode(_fileno(stdout), _O_BINARY);
  return _fileno(stdout);
}
long WriteSome(int descriptor, const char* data, size_t size) {
  return _write(descriptor, data, static_cast<unsigned>(size > (1u << 30) ? (1u << 30) : size));
}
int CloseDescriptor(int descriptor) { return _close(descriptor); }
int CutTo(int descriptor, uint64_t length) { return _chsize_s(descriptor, static_cast<__int64>(length)); }
long ProcessNumber() { return _getpid(); }
#else
int OpenExclusive(const std::string& path) { return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }
int OpenStream(const std::string& path) { return open(path.c_str(), O_WRONLY | O_CLOEXEC); }
int StandardOutput() { return 1; }
long WriteSome(int descriptor, const char* data, size_t size) {
  return static_cast<long>(write(descriptor, data, size > (size_t{1} << 30) ? (size_t{1} << 30) : size));
}
int CloseDescriptor(int descriptor) { return close(descriptor); }
int CutTo(int descriptor, uint64_t length) { return ftruncate(descriptor, static_cast<off_t>(length)); }
long ProcessNumber() { return static_cast<long>(getpid()); }
#endif

constexpr int kStandardOutputDescriptor = -2;  // ResultWriter's mark: fd 1, never closed

// Follows a chain of symbolic links to the name the data lives under, so that a link is
// not replaced by a file. A name that is no link, or a chain that loops, stays as it is.
std::string FollowLinks(const std::string& path) {
  fs::path current(path);
  std::error_code code;
  for (int hop = 0; hop < 40 && fs::is_symlink(current, code); ++hop) {
    const fs::path target = fs::read_symlink(current, code);
    if (code) break;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return current.string();
}

bool WriteAll(int descriptor, const char* data, size_t size, int* errorNumber) {
  while (size > 0) {
    const long written = WriteSome(descriptor, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      *errorNumber = written < 0 ? errno : ENOSPC;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool SharedByLinks(const std::string& path) {
  std::error_code code;
  const std::uintmax_t links = fs::hard_link_count(path, code);
  return !code && links > 1;
}

// Copies the whole of `from` over the content of `to`, which stays the same file, and
// cuts `to` to the length copied. The system's reason for a failure in `errorNumber`.
bool CopyInPlace(const std::string& from, const std::string& to, int* errorNumber) {
  std::FILE* source = std::fopen(from.c_str(), "rb");
  if (source == nullptr) {
    *errorNumber = errno;
    return false;
  }
  const int target = OpenStream(to);
  *errorNumber = target < 0 ? errno : 0;
  std::vector<char> buffer(1 << 16);
  uint64_t copied = 0;
  size_t got = 0;
  while (*errorNumber == 0 && (got = std::fread(buffer.data(), 1, buffer.size(), source)) > 0)
    if (WriteAll(target, buffer.data(), got, errorNumber)) copied += got;
  if (*errorNumber == 0 && std::ferror(source) != 0) *errorNumber = EIO;
  std::fclose(source);
  if (*errorNumber == 0 && CutTo(target, copied) != 0) *errorNumber = errno;
  if (target >= 0 && CloseDescriptor(target) != 0 && *errorNumber == 0) *errorNumber = errno;
  return *errorNumber == 0;
}

}  // namespace

std::string CannotWrite(int errorNumber) { return std::string("cannot write (") + std::strerror(errorNumber) + ")"; }

PartialFile::~PartialFile() {
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove(path_, ignored);
}

bool PartialFile::Create(const std::string& file, std::string* error) {
  static std::atomic<unsigned long> attempts{0};
  const std::string prefix = file + "." + std::to_string(ProcessNumber()) + "-";
  while (true) {
    const std::string candidate = prefix + std::to_string(attempts++) + ".part";
    const int descriptor = OpenExclusive(candidate);
    if (descriptor >= 0) {
      CloseDescriptor(descriptor);
      path_ = candidate;
      return true;
    }
    if (errno != EEXIST) {
      *error = CannotWrite(errno);
      return false;
    }
  }
}

bool PartialFile::TakePlaceOf(const std::string& file, std::string* error) {
  if (SharedByLinks(file)) {
    int errorNumber = 0;
    if (!CopyInPlace(path_, file, &errorNumber)) {
      *error = CannotWrite(errorNumber);
      return false;
    }
    std::error_code ignored;
    fs::remove(path_, ignored);
  } else {
    std::error_code code;
    fs::rename(path_, file, code);
    if (code) {
      *error = "cannot write (" + code.message() + ")";
      return false;
    }
  }
  Release();
  return true;
}

bool PartialFile::CreateTemporary(std::string* error) {
  std::error_code code;
  const fs::path folder = fs::temp_directory_path(code);
  if (code) {
    *error = "cannot write (no temporary folder: " + code.message() + ")";
    return false;
  }
  return Create((folder / "vexlar").string(), error);
}

bool ResolveResult(const std::string& path, ResultTarget* target, std::string* error) {
  target->given = path;
  target->real = path == kStandardStream ? path : FollowLinks(path);
  const FileIdentity identity = IdentifyFile(target->real, false);
  target->stream = path == kStandardStream || identity.kind == FileKind::Stream;
  if (identity.kind == FileKind::Folder) *error = "cannot write (a directory)";
  if (identity.kind == FileKind::Other) *error = "cannot write (neither a file nor a stream)";
  return identity.kind != FileKind::Folder && identity.kind != FileKind::Other;
}

ResultWriter::~ResultWriter() {
  std::string ignored;
  Close(&ignored);
}

bool ResultWriter::Open(const ResultTarget& target, std::string* error) {
  target_ = target;
  if (target.given == kStandardStream) {
    descriptor_ = kStandardOutputDescriptor;
    return true;
  }
  if (target.stream) {
    descriptor_ = OpenStream(target.real);
    if (descriptor_ < 0) *error = CannotWrite(errno);
    return descriptor_ >= 0;
  }
  if (!partial_.Create(target.real, error)) return false;
  descriptor_ = OpenStream(partial_.path());
  if (descriptor_ < 0) *error = CannotWrite(errno);
  return descriptor_ >= 0;
}

bool ResultWriter::Write(const void* data, size_t size, std::string* error) {
  const int descriptor = descriptor_ == kStandardOutputDescriptor ? StandardOutput() : descriptor_;
  int errorNumber = 0;
  if (WriteAll(descriptor, static_cast<const char*>(data), size, &errorNumber)) return true;
  *error = CannotWrite(errorNumber);
  return false;
}

bool ResultWriter::Close(std::string* error) {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (descriptor < 0) return true;
  if (CloseDescriptor(descriptor) == 0) return true;
  *error = CannotWrite(errno);
  return false;
}

bool ResultWriter::Commit(std::string* error) {
  if (!Close(error)) return false;
  return target_.stream || partial_.TakePlaceOf(target_.real, error);
}

bool WriteResultThrough(const std::string& path, const std::function<bool(std::FILE*, std::string*)>& write,
                        std::string* error) {
  ResultTarget target;
  if (!ResolveResult(path, &target, error)) return false;
  if (path == kStandardStream) {
    StandardOutput();
    errno = 0;
    if (write(stdout, error) && std::fflush(stdout) == 0) return true;
    if (errno != 0) *error = CannotWrite(errno);
    return false;
  }
  PartialFile partial;
  if (!target.stream && !partial.Create(target.real, error)) return false;
  std::FILE* file = std::fopen(target.stream ? target.real.c_str() : partial.path().c_str(), "wb");
  if (file == nullptr) {
    *error = CannotWrite(errno);
    return false;
  }
  // The system's reason comes first; the writer's own is kept when there is none.
  errno = 0;
  const bool written = write(file, error);
  const int writeReason = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written && writeReason != 0) *error = CannotWrite(writeReason);
  if (written && !closed) *error = CannotWrite(errno);
  if (!written || !closed) return false;
  return target.stream || partial.TakePlaceOf(target.real, error);
}

bool CopyToResult(const std::string& source, const ResultTarget& target, std::string* error) {
  std::FILE* file = std::fopen(source.c_str(), "rb");
  if (file == nullptr) {
    *error = std::string("cannot read back the written file (") + std::strerror(errno) + ")";
    return false;
  }
  ResultWriter writer;
  bool ok = writer.Open(target, error);
  std::vector<char> buffer(1 << 16);
  size_t got = 0;
  while (ok && (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
    ok = writer.Write(buffer.data(), got, error);
  std::fclose(file);
  return ok && writer.Commit(error);
}

}  // namespace cli
