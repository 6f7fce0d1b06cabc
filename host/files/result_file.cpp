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
#include <sys/stat.h>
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
std::FILE* OpenDescriptor(int descriptor) { return _fdopen(descriptor, "wb"); }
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
int OpenForReading(const std::string& path) { return _open(path.c_str(), _O_RDONLY | _O_BINARY); }
int OpenForUpdate(const std::string& path) { return _open(path.c_str(), _O_RDWR | _O_BINARY); }
long ReadSome(int descriptor, char* data, size_t size) {
  return _read(descriptor, data, static_cast<unsigned>(size > (1u << 30) ? (1u << 30) : size));
}
int SeekTo(int descriptor, int64_t offset) { return _lseeki64(descriptor, offset, SEEK_SET) < 0 ? -1 : 0; }
int64_t LengthOf(int descriptor) { return _filelengthi64(descriptor); }
int SyncFile(int descriptor) { return _commit(descriptor); }
// The file grows to the new length before any byte of it changes.
bool Reserve(int descriptor, int64_t length, int* errorNumber) {
  if (length <= LengthOf(descriptor) || _chsize_s(descriptor, length) == 0) return true;
  *errorNumber = errno;
  return false;
}
#else
int OpenExclusive(const std::string& path) { return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }
int OpenStream(const std::string& path) { return open(path.c_str(), O_WRONLY | O_CLOEXEC); }
std::FILE* OpenDescriptor(int descriptor) { return fdopen(descriptor, "wb"); }
int StandardOutput() { return 1; }
long WriteSome(int descriptor, const char* data, size_t size) {
  return static_cast<long>(write(descriptor, data, size > (size_t{1} << 30) ? (size_t{1} << 30) : size));
}
int CloseDescriptor(int descriptor) { return close(descriptor); }
int CutTo(int descriptor, uint64_t length) { return ftruncate(descriptor, static_cast<off_t>(length)); }
long ProcessNumber() { return static_cast<long>(getpid()); }
int OpenForReading(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }
int OpenForUpdate(const std::string& path) { return open(path.c_str(), O_RDWR | O_CLOEXEC); }
long ReadSome(int descriptor, char* data, size_t size) {
  return static_cast<long>(read(descriptor, data, size > (size_t{1} << 30) ? (size_t{1} << 30) : size));
}
int SeekTo(int descriptor, int64_t offset) {
  return lseek(descriptor, static_cast<off_t>(offset), SEEK_SET) < 0 ? -1 : 0;
}
int64_t LengthOf(int descriptor) {
  struct stat info;
  return fstat(descriptor, &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}
int SyncFile(int descriptor) { return fsync(descriptor); }
// The blocks of the new length are taken before any byte of the file changes; a file
// system that cannot reserve them says so, and the rewrite then relies on the kept copy.
bool Reserve(int descriptor, int64_t length, int* errorNumber) {
  const int status = posix_fallocate(descriptor, 0, static_cast<off_t>(length));
  if (status == 0 || status == EOPNOTSUPP || status == EINVAL) return true;
  *errorNumber = status;
  return false;
}
#endif

// Follows a chain of symbolic links to the name the data lives under, so that a link is
// not replaced by a file. False for a chain that loops (or is too long to be followed),
// which no writer replaces.
bool FollowLinks(const std::string& path, std::string* real) {
  fs::path current(path);
  std::error_code code;
  for (int hop = 0; hop <= 40; ++hop) {
    if (!fs::is_symlink(current, code)) {
      *real = current.string();
      return true;
    }
    const fs::path target = fs::read_symlink(current, code);
    if (code) break;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return false;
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

// Copies `from` from its start over `to` from its start and cuts `to` to the length
// copied. The system's reason for a failure in `errorNumber`.
bool CopyContent(int from, int to, int* errorNumber) {
  std::vector<char> buffer(1 << 16);
  uint64_t copied = 0;
  if (SeekTo(from, 0) != 0 || SeekTo(to, 0) != 0) {
    *errorNumber = errno;
    return false;
  }
  for (;;) {
    const long got = ReadSome(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *errorNumber = errno;
      return false;
    }
    if (got == 0) break;
    if (!WriteAll(to, buffer.data(), static_cast<size_t>(got), errorNumber)) return false;
    copied += static_cast<uint64_t>(got);
  }
  if (CutTo(to, copied) != 0) {
    *errorNumber = errno;
    return false;
  }
  return true;
}

// Rewrites `to` in place with the content of `from`, so that every hard link of `to`
// sees it. Nothing is changed until a copy of the old content is kept beside `to` and
// the new length is reserved; a rewrite that fails all the same puts the old content
// back, so a full disk leaves the links holding the old file.
bool CopyInPlace(const std::string& from, const std::string& to, int* errorNumber) {
  PartialFile backup;
  std::string ignored;
  const int source = OpenForReading(from);
  const int target = OpenForUpdate(to);
  bool ok = source >= 0 && target >= 0;
  if (!ok) *errorNumber = errno;
  int keep = -1;
  if (ok && !backup.Create(to, &ignored)) {
    *errorNumber = errno;
    ok = false;
  }
  if (ok) {
    keep = OpenForUpdate(backup.path());
    ok = keep >= 0 && CopyContent(target, keep, errorNumber);
    if (keep < 0) *errorNumber = errno;
  }
  if (ok) ok = Reserve(target, LengthOf(source), errorNumber);
  if (ok && !CopyContent(source, target, errorNumber)) {
    int restoring = 0;
    CopyContent(keep, target, &restoring);
    ok = false;
  }
  if (ok && SyncFile(target) != 0) *errorNumber = errno, ok = false;
  for (const int descriptor : {source, target, keep})
    if (descriptor >= 0) CloseDescriptor(descriptor);
  return ok;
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
  target->real = path;
  if (path != kStandardStream && !FollowLinks(path, &target->real)) {
    *error = CannotWrite(ELOOP);
    return false;
  }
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

bool ResultWriter::Open(const std::string& path, std::string* error) {
  ResultTarget target;
  return ResolveResult(path, &target, error) && Open(target, error);
}

bool ResultWriter::Open(const ResultTarget& target, std::string* error) {
  target_ = target;
  if (target.given == kStandardStream) {
    StandardOutput();
    file_ = stdout;
    standardOutput_ = true;
    return true;
  }
  if (!target.stream && !partial_.Create(target.real, error)) return false;
  const int descriptor = OpenStream(target.stream ? target.real : partial_.path());
  if (descriptor >= 0) file_ = OpenDescriptor(descriptor);
  if (file_ == nullptr) {
    *error = CannotWrite(errno);
    if (descriptor >= 0) CloseDescriptor(descriptor);
    return false;
  }
  return true;
}

bool ResultWriter::Write(const void* data, size_t size, std::string* error) {
  errno = 0;
  if (size == 0 || std::fwrite(data, 1, size, file_) == size) return true;
  *error = CannotWrite(errno != 0 ? errno : EIO);
  return false;
}

bool ResultWriter::Close(std::string* error) {
  std::FILE* file = file_;
  file_ = nullptr;
  if (file == nullptr) return true;
  // A writer that met an error left it on the stream; flushing what is buffered shows
  // the system's reason for the rest. A stream in error whose flush says nothing keeps
  // the reason of the write that failed, which is still in errno.
  const int earlier = errno;
  errno = 0;
  const bool flushed = std::fflush(file) == 0;
  int reason = errno != 0 ? errno : earlier;
  const bool clean = std::ferror(file) == 0;
  bool closed = true;
  if (!standardOutput_) {
    errno = 0;
    closed = std::fclose(file) == 0;
    if (reason == 0) reason = errno;
  }
  if (flushed && clean && closed) return true;
  *error = CannotWrite(reason != 0 ? reason : EIO);
  return false;
}

bool ResultWriter::Finish(std::string* error) { return Close(error); }

bool ResultWriter::Place(std::string* error) { return target_.stream || partial_.TakePlaceOf(target_.real, error); }

bool ResultWriter::Commit(std::string* error) { return Finish(error) && Place(error); }

bool WriteResultThrough(const std::string& path, const std::function<bool(std::FILE*, std::string*)>& write,
                        std::string* error) {
  ResultWriter writer;
  if (!writer.Open(path, error)) return false;
  // The system's reason comes first; the writer's own is kept when there is none.
  errno = 0;
  if (!write(writer.stream(), error)) {
    const int reason = errno;
    std::string flushed;
    const bool finished = writer.Finish(&flushed);
    if (reason != 0) *error = CannotWrite(reason);
    else if (!finished) *error = flushed;
    return false;
  }
  return writer.Commit(error);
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
