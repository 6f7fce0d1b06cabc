// How the host writes a file. A regular file, or a name not yet taken, gets a partial file
// of a name unique to this process and attempt, created exclusively beside the real file
// (links followed, so a link keeps pointing at the new data), which takes the real file's
// place only when complete: a failure leaves an old file whole and never touches another
// process's partial file. A file that other hard links share is rewritten in place from
// the complete partial file instead, so that the links stay one file: its old content is
// kept beside it and the new length reserved first, and a rewrite that fails puts the old
// content back. Standard output ("-"), character devices and pipes are written directly,
// as they cannot be replaced. A loop of symbolic links is refused.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace cli {

// An empty file created exclusively under a fresh name; removed when dropped unless
// Release() says it has been moved away.
class PartialFile {
 public:
  PartialFile() = default;
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  ~PartialFile();

  // Creates "FILE.<process>-<attempt>.part" beside `file`; false with the system's reason.
  bool Create(const std::string& file, std::string* error);
  // Creates one in the system's temporary folder.
  bool CreateTemporary(std::string* error);
  const std::string& path() const { return path_; }
  void Release() { path_.clear(); }
  // Puts the complete partial file in the place of `file`. A file that other hard links
  // share is rewritten in place from it, so that every link sees the new data; any other
  // name is renamed over, which leaves an old file whole until the new one is complete.
  bool TakePlaceOf(const std::string& file, std::string* error);

 private:
  std::string path_;
};

// Where a result goes.
struct ResultTarget {
  std::string given;  // as named on the command line
  std::string real;   // links followed
  bool stream = false;
};

// Looks at `path`: refuses a folder, special files other than streams and a loop of
// symbolic links.
bool ResolveResult(const std::string& path, ResultTarget* target, std::string* error);

// The one way the host writes a file: every result, whatever its format or option, is
// opened here. An open result is the partial file, or the stream itself; `stream()` is
// the C stream for writers that take a FILE*. Dropped without Commit, a partial file is
// removed and the target stays as it was.
class ResultWriter {
 public:
  ResultWriter() = default;
  ResultWriter(const ResultWriter&) = delete;
  ResultWriter& operator=(const ResultWriter&) = delete;
  ~ResultWriter();

  bool Open(const std::string& path, std::string* error);
  bool Open(const ResultTarget& target, std::string* error);
  std::FILE* stream() const { return file_; }
  bool Write(const void* data, size_t size, std::string* error);
  // Flushes and closes the file, with the system's reason for any error a writer met on
  // the stream, and moves it into place (or ends the stream's writing).
  bool Commit(std::string* error);
  // As Commit, but leaves the complete partial file where it is, for results that take
  // their places together (a detached header and its data); Place() then moves it.
  bool Finish(std::string* error);
  bool Place(std::string* error);
  const ResultTarget& target() const { return target_; }

 private:
  bool Close(std::string* error);

  ResultTarget target_;
  PartialFile partial_;
  std::FILE* file_ = nullptr;
  bool standardOutput_ = false;
};

// Writes a result through a C stream handed to `write` (the partial file, the device or
// standard output), for writers that take a FILE*; `write` says why it failed in `why`.
bool WriteResultThrough(const std::string& path, const std::function<bool(std::FILE*, std::string*)>& write,
                        std::string* error);

// Copies a whole file to a result, through ResultWriter.
bool CopyToResult(const std::string& source, const ResultTarget& target, std::string* error);

// "cannot write (REASON)" with the system's words for errno. Every message of these
// functions is such a reason, without the file's name, which the caller puts first.
std::string CannotWrite(int errorNumber);

}  // namespace cli
