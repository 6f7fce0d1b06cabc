// How the host writes a file. A regular file, or a name not yet taken, gets a partial file
// of a name unique to this process and attempt, created exclusively beside the real file
// (links followed, so a link keeps pointing at the new data), which takes the real file's
// place only when complete: a failure leaves an old file whole and never touches another
// process's partial file. A file that other hard links share is rewritten in place from
// the complete partial file instead, so that the links stay one file. Standard output ("-"), character devices and pipes are written
// directly, as they cannot be replaced.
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

// Looks at `path`: refuses a folder and special files other than streams.
bool ResolveResult(const std::string& path, ResultTarget* target, std::string* error);

// An open result: the partial file, or the stream itself.
class ResultWriter {
 public:
  ResultWriter() = default;
  ResultWriter(const ResultWriter&) = delete;
  ResultWriter& operator=(const ResultWriter&) = delete;
  ~ResultWriter();

  bool Open(const ResultTarget& target, std::string* error);
  bool Write(const void* data, size_t size, std::string* error);
  // Closes the file and moves it into place (or ends the stream's writing).
  bool Commit(std::string* error);

 private:
  bool Close(std::string* error);

  ResultTarget target_;
  PartialFile partial_;
  int descriptor_ = -1;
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
