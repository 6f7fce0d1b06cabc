// Every file the host writes goes through its one result writer (host/files): no other
// room opens a file for writing, renames one over another or lets a library write a file
// by name. A new writer that bypasses the rules of the result writer fails here, naming
// its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace {

TEST(HostWriters, OnlyTheResultWriterOpensFilesForWriting) {
#if !defined(VEXLAR_HOST_SOURCES)
  GTEST_SKIP() << "the host's sources are not named to this build";
#else
  namespace fs = std::filesystem;
  const fs::path root(VEXLAR_HOST_SOURCES);
  ASSERT_TRUE(fs::is_directory(root)) << root;
  // Writing opens, renames and the libraries' own file writers.
  const auto writes = [](const std::string& line) {
    for (const char* call : {"ofstream", "std::fstream", "freopen(", "rename(", "O_CREAT", "creat(", "nrrdSave(",
                             "TIFFOpen(", "png_init_io(", "MoveFile", "CopyFile", "copy_file("})
      if (line.find(call) != std::string::npos) return true;
    const size_t open = line.find("fopen(");
    return open != std::string::npos &&
           (line.find("\"w", open) != std::string::npos || line.find("\"a", open) != std::string::npos ||
            line.find("+\"", open) != std::string::npos);
  };
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& path = entry.path();
    if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
    if (fs::relative(path, root).begin()->string() == "files") continue;
    std::ifstream file(path);
    std::string line;
    for (int number = 1; std::getline(file, line); ++number)
      EXPECT_FALSE(writes(line)) << fs::relative(path, root).string() << ":" << number
                                 << " writes a file outside files/result_file: " << line;
    ++checked;
  }
  EXPECT_GT(checked, 20);
#endif
}

}  // namespace
