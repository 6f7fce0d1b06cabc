#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#if !defined(_WIN32)
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include "bmpio/bmp_builder.h"
#include "bmpio/bmp_module_calls.h"
#include "support/fault_heap.h"

namespace {

DataSet* Save(const std::string& path, DataSet* input) {
  PathSetup setup(path);
  return LatticeSaver_MAIN_MODULE_FUNC(&setup.block, input, nullptr);
}

#if !defined(_WIN32)
std::vector<std::string> SortedNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
#endif

class LatticeSaver : public ::testing::Test {
 protected:
  // Saves over an existing file and expects it unchanged, `pending` cleared and no
  // other file left in the folder.
  void ExpectUntouched(DataSet* input, const std::string& what) {
    const std::string path = folder.Path("old.bmp");
    const Bytes old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    WriteFileBytes(path, old);
    input->items[0].pending = 1;
    EXPECT_EQ(Save(path, input), nullptr) << what;
    EXPECT_EQ(+input->items[0].pending, 0u) << what;
    EXPECT_EQ(ReadFileBytes(path), old) << what;
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"old.bmp"}) << what;
  }
  TempFolder folder;
};

}  // namespace

TEST_F(LatticeSaver, OneByOneIsAFiftyEightByteFile) {
  Picture p(1, 1);
  const uint8_t bgr[3] = {10, 20, 30};
  p.Set(0, 0, bgr);
  HostPicture input(p);
  const std::string path = folder.Path("one.bmp");
  EXPECT_EQ(Save(path, &input.set), nullptr);
  EXPECT_EQ(+input.item.pending, 0u);
  const Bytes expected = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                          40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // information header
                          10, 20, 30, 0};
  EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST_F(LatticeSaver, TwoByTwoWritesTheBottomRowFirst) {
  Picture p(2, 2);
  p.blue = {7, 10, 1, 4};
  p.green = {8, 11, 2, 5};
  p.red = {9, 12, 3, 6};
  HostPicture input(p);
  const std::string path = folder.Path("two.bmp");
  Save(path, &input.set);
  const Bytes file = ReadFileBytes(path);
  ASSERT_EQ(file.size(), 54u + 16);
  EXPECT_EQ(Bytes(file.begin() + 54, file.end()), (Bytes{1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}));
  DataSet* back = LoadBmp(path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(PictureOf(back), p);
  LatticeLoader_FREE_DATA(back);
}

// Rows of every width pad to 4 bytes, the header counts them, and the loader reads
// every picture back (widths from 16 on also move whole blocks of 16 pixels).
TEST_F(LatticeSaver, RoundTripsEveryWidth) {
  for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 33}) {
    const int h = 3;
    const Picture p = PatternPicture(w, h, unsigned(w));
    HostPicture input(p);
    const std::string path = folder.Path("w" + std::to_string(w) + ".bmp");
    Save(path, &input.set);
    const Bytes file = ReadFileBytes(path);
    const size_t row = (3 * size_t(w) + 3) / 4 * 4;
    ASSERT_EQ(file.size(), 54 + h * row) << w;
    uint32_t fileSize, imageSize;
    std::memcpy(&fileSize, &file[2], 4);
    std::memcpy(&imageSize, &file[34], 4);
    EXPECT_EQ(fileSize, file.size());
    EXPECT_EQ(imageSize, h * row);
    for (int r = 0; r < h; ++r)
      for (size_t pad = 3 * size_t(w); pad < row; ++pad) EXPECT_EQ(file[54 + r * row + pad], 0) << w;
    DataSet* back = LoadBmp(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PictureOf(back), p) << w;
    LatticeLoader_FREE_DATA(back);
  }
}

TEST_F(LatticeSaver, ConvertsEveryElementTypeToBytes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int16_t type;
    std::vector<double> values;
    Bytes expected;
  };
  const Case cases[] = {
      {ELEM_U8, {0, 7, 128, 255}, {0, 7, 128, 255}},
      {ELEM_S8, {-1, -128, 0, 5, 127}, {0, 0, 0, 5, 127}},
      {ELEM_S16, {300, -5, 255, 254, 0, 32767, -32768}, {255, 0, 255, 254, 0, 255, 0}},
      {ELEM_S32, {70000, -70000, 100, 2147483647, -2147483648.0}, {255, 0, 100, 255, 0}},
      {ELEM_F32, {254.9, 255.0, 1e9, -3.0, nan, 0.5, 1.99, -0.0}, {254, 255, 255, 0, 0, 0, 1, 0}},
      {ELEM_F64, {254.9, 255.0, 1e300, -3.0, nan, 0.5, 1.99, 254.999999}, {254, 255, 255, 0, 0, 0, 1, 254}},
      // The real part truncated to 32 bits, low byte kept, no saturation; values that
      // have no 32-bit integer give 0.
      {ELEM_C64, {300.7, -1.5, 255.9, 256, 0.9, -256, 3e9, nan}, {44, 255, 255, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const int w = int(c.values.size());
    HostLattice input(int16_t(w), 1, 1);
    std::vector<uint8_t> u8;
    std::vector<int8_t> s8;
    std::vector<int16_t> s16;
    std::vector<int32_t> s32;
    std::vector<float> f32;
    std::vector<double> f64;
    for (double v : c.values) {
      u8.push_back(uint8_t(v));
      s8.push_back(int8_t(v));
      s16.push_back(int16_t(v));
      s32.push_back(int32_t(v));
      f32.push_back(float(v));
      f64.push_back(v);
    }
    std::vector<float> c64;
    for (double v : c.values) c64.insert(c64.end(), {float(v), 1000.0f});  // the imaginary part is ignored
    switch (c.type) {
      case ELEM_U8: input.SetLayer(1, c.type, u8); break;
      case ELEM_S8: input.SetLayer(1, c.type, s8); break;
      case ELEM_S16: input.SetLayer(1, c.type, s16); break;
      case ELEM_S32: input.SetLayer(1, c.type, s32); break;
      case ELEM_F32: input.SetLayer(1, c.type, f32); break;
      case ELEM_F64: input.SetLayer(1, c.type, f64); break;
      default: input.SetLayer(1, c.type, c64); break;
    }
    // Layers of different types side by side: blue and red stay bytes.
    std::vector<uint8_t> blue(size_t(w), 1), red(size_t(w), 2);
    input.SetLayer(0, ELEM_U8, blue);
    input.SetLayer(2, ELEM_U8, red);
    const std::string path = folder.Path("types.bmp");
    Save(path, &input.set);
    const Bytes file = ReadFileBytes(path);
    ASSERT_GE(file.size(), 54 + 3 * size_t(w));
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(int(file[54 + 3 * x + 1]), int(c.expected[size_t(x)])) << "value " << c.values[size_t(x)];
      EXPECT_EQ(file[54 + 3 * x], 1);
      EXPECT_EQ(file[54 + 3 * x + 2], 2);
    }
  }
}

TEST_F(LatticeSaver, RefusalsLeaveAnExistingFileAsItWas) {
  struct Case {
    const char* what;
    void (*change)(HostPicture&);
  };
  const Case cases[] = {
      {"two slices", [](HostPicture& l) { l.record.sizes[2] = 2; }},
      // Layers of no samples: not one row of them exists.
      {"no slice", [](HostPicture& l) { l.record.sizes[2] = 0; }},
      {"a negative slice count", [](HostPicture& l) { l.record.sizes[2] = -1; }},
      {"scalar data", [](HostPicture& l) { l.record.imageFlag = 0; }},
      {"no third layer", [](HostPicture& l) { l.record.layerTypes[2] = ELEM_NONE; }},
      {"an unknown element type", [](HostPicture& l) { l.record.layerTypes[1] = 5; }},
      {"a null buffer", [](HostPicture& l) { l.record.layers[0] = nullptr; }},
      {"width 0", [](HostPicture& l) { l.record.sizes[0] = 0; }},
      {"negative height", [](HostPicture& l) { l.record.sizes[1] = -3; }},
      {"a volume item", [](HostPicture& l) { l.item.typeId = DATA_VOLUME; }},
      {"a null record", [](HostPicture& l) { l.item.record = nullptr; }},
  };
  for (const Case& c : cases) {
    HostPicture input(PatternPicture(3, 2));
    c.change(input);
    ExpectUntouched(&input.set, c.what);
  }
}

TEST_F(LatticeSaver, RefusedSetupsWriteNothingAndStillClearPending) {
  HostPicture input(PatternPicture(2, 2));
  EXPECT_EQ(LatticeSaver_MAIN_MODULE_FUNC(nullptr, &input.set, nullptr), nullptr);
  EXPECT_EQ(+input.item.pending, 0u);
  input.item.pending = 1;
  SetupBlock noData{nullptr, VX_FILE_PATH_BYTES};
  EXPECT_EQ(LatticeSaver_MAIN_MODULE_FUNC(&noData, &input.set, nullptr), nullptr);
  EXPECT_EQ(+input.item.pending, 0u);
  // A path with no terminator within the 256 bytes: not even its first 256 bytes are
  // used as a name.
  char unterminated[VX_FILE_PATH_BYTES];
  std::memset(unterminated, 'a', sizeof unterminated);
  const std::string prefix = folder.Path("");
  std::memcpy(unterminated, prefix.c_str(), prefix.size());
  SetupBlock longPath{unterminated, VX_FILE_PATH_BYTES};
  input.item.pending = 1;
  EXPECT_EQ(LatticeSaver_MAIN_MODULE_FUNC(&longPath, &input.set, nullptr), nullptr);
  EXPECT_EQ(+input.item.pending, 0u);
  EXPECT_TRUE(folder.FileNames().empty());
  // No input at all is answered with 0 too.
  PathSetup setup(folder.Path("none.bmp"));
  EXPECT_EQ(LatticeSaver_MAIN_MODULE_FUNC(&setup.block, nullptr, nullptr), nullptr);
  EXPECT_TRUE(folder.FileNames().empty());
}

TEST_F(LatticeSaver, ReplacesAnExistingFileWhole) {
  const std::string path = folder.Path("pic.bmp");
  WriteFileBytes(path, Bytes(5000, 0x77));
  const Picture p = PatternPicture(4, 4);
  HostPicture input(p);
  Save(path, &input.set);
  EXPECT_EQ(ReadFileBytes(path).size(), 54u + 4 * 12);
  EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"pic.bmp"});
}

// The longest path the setup buffer holds, 255 characters, saves and loads back.
TEST_F(LatticeSaver, TheLongestPathSaves) {
  std::string path = folder.Path(std::string(100, 'd'));
  ASSERT_TRUE(std::filesystem::create_directory(path));
  path += "/";
  ASSERT_LT(path.size(), 250u);
  path += std::string(255 - 4 - path.size(), 'n') + ".bmp";
  ASSERT_EQ(path.size(), 255u);
  const Picture p = PatternPicture(3, 2);
  HostPicture input(p);
  Save(path, &input.set);
  DataSet* back = LoadBmp(path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(PictureOf(back), p);
  LatticeLoader_FREE_DATA(back);
}

TEST_F(LatticeSaver, ExhaustedMemoryLeavesTheFile) {
  HostPicture input(PatternPicture(3, 3));
  fault_heap::Reset(1);
  ExpectUntouched(&input.set, "the row buffer cannot be allocated");
  EXPECT_EQ(fault_heap::Requests(), 1);
  fault_heap::Reset();
  EXPECT_EQ(fault_heap::LiveBlocks(), 0);
}

TEST_F(LatticeSaver, AFolderInTheWayIsLeftAlone) {
  const std::string path = folder.Path("taken");
  ASSERT_TRUE(std::filesystem::create_directory(path));
  WriteFileBytes(folder.Path("taken/inside"), Bytes{1, 2, 3});
  HostPicture input(PatternPicture(3, 3));
  Save(path, &input.set);
  EXPECT_EQ(ReadFileBytes(folder.Path("taken/inside")), (Bytes{1, 2, 3}));
  EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"taken"});
}

// Leftovers of killed saves, of the old fixed names and of this process's own, do not
// stand in the way of the next save.
TEST_F(LatticeSaver, LeftoverTemporariesDoNotBlockSaving) {
  for (int n = 0; n < 64; ++n) WriteFileBytes(folder.Path("~vx" + std::to_string(n) + ".tmp"), Bytes{1});
  const Picture p = PatternPicture(3, 2);
  HostPicture input(p);
  const std::string path = folder.Path("after.bmp");
  Save(path, &input.set);
  DataSet* back = LoadBmp(path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(PictureOf(back), p);
  LatticeLoader_FREE_DATA(back);
  EXPECT_EQ(folder.FileNames().size(), 65u);
}

#if !defined(_WIN32)
// A disk that fills up during the write: the file-size limit makes the pixel rows fail.
TEST_F(LatticeSaver, AFailedWriteLeavesTheOldFile) {
  const Picture p = PatternPicture(200, 200);
  HostPicture input(p);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  ExpectUntouched(&input.set, "the write fails");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
}

TEST_F(LatticeSaver, KeepsThePermissionsOfTheFileItReplaces) {
  const std::string path = folder.Path("private.bmp");
  WriteFileBytes(path, Bytes{1});
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  HostPicture input(PatternPicture(2, 2));
  Save(path, &input.set);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFileBytes(path).size(), 54u + 2 * 8);
}

// A save through a symbolic link writes the file the link names, beside which the
// temporary goes, and leaves the link a link; chains of links and links to a file not
// yet there are followed too.
TEST_F(LatticeSaver, SavesThroughSymbolicLinksToTheFileTheyName) {
  namespace fs = std::filesystem;
  fs::create_directory(folder.Path("real"));
  WriteFileBytes(folder.Path("real/pic.bmp"), Bytes{1, 2, 3});
  fs::create_symlink("real/pic.bmp", folder.Path("link.bmp"));
  fs::create_symlink("link.bmp", folder.Path("chain.bmp"));
  fs::create_symlink("real/new.bmp", folder.Path("dangling.bmp"));
  const Picture p = PatternPicture(3, 2);
  HostPicture input(p);
  for (const char* name : {"link.bmp", "chain.bmp", "dangling.bmp"}) {
    SCOPED_TRACE(name);
    WriteFileBytes(folder.Path("real/pic.bmp"), Bytes{1, 2, 3});
    Save(folder.Path(name), &input.set);
    EXPECT_TRUE(fs::is_symlink(folder.Path(name)));
    DataSet* back = LoadBmp(folder.Path(name));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PictureOf(back), p);
    LatticeLoader_FREE_DATA(back);
  }
  EXPECT_EQ(SortedNames(folder.path()), (std::vector<std::string>{"chain.bmp", "dangling.bmp", "link.bmp", "real"}));
  EXPECT_EQ(SortedNames(folder.Path("real")), (std::vector<std::string>{"new.bmp", "pic.bmp"}));
  EXPECT_EQ(fs::file_size(folder.Path("real/new.bmp")), 54u + 2 * 12);
}

// A file with two hard links is rewritten in place: both names show the new picture.
TEST_F(LatticeSaver, KeepsHardLinksTogether) {
  const std::string path = folder.Path("a.bmp");
  WriteFileBytes(path, Bytes(5000, 0x77));  // longer than the picture: cut to its length
  std::filesystem::create_hard_link(path, folder.Path("b.bmp"));
  const Picture p = PatternPicture(3, 2);
  HostPicture input(p);
  Save(path, &input.set);
  EXPECT_EQ(std::filesystem::hard_link_count(path), 2u);
  EXPECT_EQ(ReadFileBytes(folder.Path("b.bmp")), ReadFileBytes(path));
  EXPECT_EQ(ReadFileBytes(path).size(), 54u + 2 * 12);
  EXPECT_EQ(SortedNames(folder.path()), (std::vector<std::string>{"a.bmp", "b.bmp"}));
}

#if !defined(_WIN32)
// A hard-linked file on a disk too full for the new picture keeps its old content under
// both names: the rewrite in place is refused before a byte of the file changes. The
// disk is a small tmpfs, mounted in a private mount namespace where root may.
TEST_F(LatticeSaver, AHardLinkedFileOnAFullDiskKeepsItsContent) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::string disk = folder.Path("disk");
  std::filesystem::create_directory(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=128k") != 0) GTEST_SKIP() << "no tmpfs could be mounted";
  const std::string path = disk + "/a.bmp";
  const Bytes old(8000, 0x5a);
  WriteFileBytes(path, old);
  std::filesystem::create_hard_link(path, disk + "/b.bmp");
  WriteFileBytes(disk + "/filler", Bytes(40000, 1));
  // 120 x 120 pixels: 43 KiB, which fits once as the temporary but not a second time.
  HostPicture input(PatternPicture(120, 120));
  Save(path, &input.set);
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(ReadFileBytes(disk + "/b.bmp"), old);
  EXPECT_EQ(SortedNames(disk), (std::vector<std::string>{"a.bmp", "b.bmp", "filler"}));
  umount(disk.c_str());
}
#endif

// What is not a regular file is never replaced, whether named or linked to: a folder, a
// named pipe (never opened, so the save cannot hang), a loop of links.
TEST_F(LatticeSaver, NeverReplacesWhatIsNotARegularFile) {
  namespace fs = std::filesystem;
  fs::create_directory(folder.Path("dir"));
  ASSERT_EQ(mkfifo(folder.Path("pipe").c_str(), 0600), 0);
  fs::create_symlink("dir", folder.Path("to-dir"));
  fs::create_symlink("pipe", folder.Path("to-pipe"));
  fs::create_symlink("loop-b", folder.Path("loop-a"));
  fs::create_symlink("loop-a", folder.Path("loop-b"));
  HostPicture input(PatternPicture(3, 2));
  for (const char* name : {"pipe", "to-dir", "to-pipe", "loop-a"}) {
    SCOPED_TRACE(name);
    Save(folder.Path(name), &input.set);
    EXPECT_EQ(+input.item.pending, 0u);
  }
  EXPECT_TRUE(fs::is_fifo(folder.Path("pipe")));
  EXPECT_TRUE(fs::is_symlink(folder.Path("to-pipe")));
  EXPECT_TRUE(fs::is_symlink(folder.Path("to-dir")));
  EXPECT_TRUE(fs::is_empty(folder.Path("dir")));
  EXPECT_EQ(SortedNames(folder.path()),
            (std::vector<std::string>{"dir", "loop-a", "loop-b", "pipe", "to-dir", "to-pipe"}));
}
#endif

#if defined(_WIN32)
// Windows: a symbolic link is a reparse point, followed to the file it names; where the
// system cannot make one (no privilege, or a file system without them) there is
// nothing to test.
TEST_F(LatticeSaver, SavesThroughAReparsePointToTheFileItNames) {
  namespace fs = std::filesystem;
  WriteFileBytes(folder.Path("pic.bmp"), Bytes{1, 2, 3});
  std::error_code code;
  fs::create_symlink(folder.Path("pic.bmp"), folder.Path("link.bmp"), code);
  if (code || !fs::is_symlink(folder.Path("link.bmp"))) GTEST_SKIP() << "no symbolic links here: " << code.message();
  const Picture p = PatternPicture(3, 2);
  HostPicture input(p);
  Save(folder.Path("link.bmp"), &input.set);
  EXPECT_TRUE(fs::is_symlink(folder.Path("link.bmp")));
  EXPECT_EQ(fs::file_size(folder.Path("pic.bmp")), 54u + 2 * 12);
}
#endif

// Rows move in transfers of about a megabyte: a picture of several transfers, with an
// odd width, round-trips, and a file cut inside its last transfer is refused.
TEST_F(LatticeSaver, PictureOfSeveralTransfersRoundTrips) {
  const Picture p = PatternPicture(4001, 300);
  HostPicture input(p);
  const std::string path = folder.Path("large.bmp");
  Save(path, &input.set);
  const Bytes file = ReadFileBytes(path);
  ASSERT_EQ(file.size(), 54 + 300 * size_t(12004));
  DataSet* back = LoadBmp(path);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(PictureOf(back) == p);
  LatticeLoader_FREE_DATA(back);

  WriteFileBytes(path, Bytes(file.begin(), file.end() - 1));  // the last padding byte
  back = LoadBmp(path);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(PictureOf(back) == p);
  LatticeLoader_FREE_DATA(back);
  WriteFileBytes(path, Bytes(file.begin(), file.end() - 2));  // and a pixel byte
  EXPECT_EQ(LoadBmp(path), nullptr);
}
