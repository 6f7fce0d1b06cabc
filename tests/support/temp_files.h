// Scratch folders and whole-file reads and writes, for the tests that go through files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A folder of its own under the system's temporary folder, removed with its files.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string Path(const std::string& name) const;
  const std::string& path() const { return path_; }
  std::vector<std::string> FileNames() const;

 private:
  std::string path_;
};

// The whole file; empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Writes `bytes` as the whole file, replacing what was there.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
