#include "support/temp_files.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

long ProcessId() {
#if defined(_WIN32)
  return static_cast<long>(_getpid());
#else
  return static_cast<long>(getpid());
#endif
}

}  // namespace

// A folder of this process's own: the test programs run many at once (one per kernel path
// and test), so the name carries the process id and is created only if it is new.
TempFolder::TempFolder() {
  static std::atomic<int> serial{0};
  for (;;) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path folder = fs::temp_directory_path() / ("vexlar-test-" + std::to_string(ProcessId()) + "-" +
                                                         std::to_string(stamp) + "-" + std::to_string(serial++));
    if (fs::create_directory(folder)) {
      path_ = folder.string();
      return;
    }
  }
}

TempFolder::~TempFolder() {
  // The error_code overload reports a failed removal without throwing a filesystem error, which
  // would end the program if it left a destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempFolder::Path(const std::string& name) const { return (fs::path(path_) / name).string(); }

std::vector<std::string> TempFolder::FileNames() const {
  std::vector<std::string> names;
  // Lists one level only, in an unspecified order, so callers should sort before comparing.
  for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
  return names;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
