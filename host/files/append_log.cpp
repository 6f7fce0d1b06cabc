/*
 * Appends a line to a shared file through raw descriptors, with small per-platform helpers under
 * one common routine. AppendLogLine opens, locks, writes until no byte is left and closes, and the
 * close also releases the lock.
 */
#include "files/append_log.h"

#include <fcntl.h>

#include <cerrno>

#include "files/result_file.h"

#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace cli {
namespace {

#if defined(_WIN32)
// Windows appends each write at the end of a file opened for appending, in one step.
int OpenForAppending(const std::string& path) {
  return _open(path.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
}
// Takes no lock, and reports success so that the common routine goes on to write.
bool LockWhole(int) { return true; }
long WriteSome(int descriptor, const char* data, size_t size) {
  return _write(descriptor, data, static_cast<unsigned>(size));
}
int CloseDescriptor(int descriptor) { return _close(descriptor); }
#else
int OpenForAppending(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}
// An exclusive lock on the whole file, held until the descriptor is closed.
bool LockWhole(int descriptor) {
  // The zeroed start and length mean from the first byte to the end, however far the file grows.
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  while (fcntl(descriptor, F_SETLKW, &lock) != 0)
    if (errno != EINTR) return errno == ENOLCK || errno == EOPNOTSUPP;  // no locks here: append alone
  return true;
}
long WriteSome(int descriptor, const char* data, size_t size) { return write(descriptor, data, size); }
int CloseDescriptor(int descriptor) { return close(descriptor); }
#endif

}  // namespace

bool AppendLogLine(const std::string& path, const std::string& line, std::string* error) {
  const int descriptor = OpenForAppending(path);
  if (descriptor < 0) {
    *error = CannotWrite(errno);
    return false;
  }
  const std::string text = line + "\n";
  bool written = LockWhole(descriptor);
  // A write may take fewer bytes than offered: if 6 of 10 go out, the next call starts at offset 6
  // with 4 left.
  for (size_t done = 0; written && done < text.size();) {
    const long wrote = WriteSome(descriptor, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    written = wrote > 0;
    if (written) done += static_cast<size_t>(wrote);
  }
  // Kept before closing, which may set errno itself.
  const int reason = errno;
  const bool closed = CloseDescriptor(descriptor) == 0;
  if (written && closed) return true;
  *error = CannotWrite(written ? errno : reason);
  return false;
}

}  // namespace cli
