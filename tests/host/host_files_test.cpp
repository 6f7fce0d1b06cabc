// What the host does with the files it is given: a result never replaces an input however
// it is named, links are written through, devices, pipes, standard input and output are
// streamed, partial files are the host's own, and a full disk or a lack of memory is
// reported as such.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host_fixtures.h"
#include "host_process.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace host_test {
namespace {

namespace fs = std::filesystem;

TestPicture Sample(int width, int height) {
  return TestPicture::Grey(width, height, [](int x, int y) { return static_cast<uint8_t>(40 + 3 * x + 5 * y); });
}

std::vector<uint8_t> SmallNrrd() {
  std::string text = "NRRD0004\ntype: short\ndimension: 3\nsizes: 4 4 2\nencoding: raw\nendian: little\n\n";
  std::vector<uint8_t> bytes(text.begin(), text.end());
  for (int i = 0; i < 32; ++i) {
    bytes.push_back(static_cast<uint8_t>(10 * i));
    bytes.push_back(0);
  }
  return bytes;
}

// The folder's names that end in ".part".
std::vector<std::string> PartialFiles(const TempFolder& folder) {
  std::vector<std::string> partial;
  for (const std::string& name : folder.FileNames())
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) partial.push_back(name);
  return partial;
}

#if defined(_WIN32)
// The same file as wine's Z: drive sees it, or empty outside wine.
std::string WineDrivePath(const std::string& path) {
  using UnixName = char*(CDECL*)(const WCHAR*);
  const FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(found));
  if (unixName == nullptr) return "";
  const std::wstring wide(path.begin(), path.end());
  char* name = unixName(wide.c_str());
  if (name == nullptr) return "";
  std::string drive = std::string("Z:") + name;
  HeapFree(GetProcessHeap(), 0, name);
  for (char& c : drive)
    if (c == '/') c = '\\';
  return drive;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}
#endif

// Every spelling of an input as a result is refused as a command-line mistake, before
// anything is written.
TEST(HostFiles, AResultNeverReplacesAnInputHoweverItIsNamed) {
  TempFolder folder;
  const std::string a = folder.Path("a.bmp");
  WriteBmp24(a, Sample(8, 8));
  WriteBmp24(folder.Path("b.bmp"), Sample(8, 8));
  WriteFileBytes(folder.Path("g.nrrd"), SmallNrrd());
  const std::string g = folder.Path("g.nrrd");
  const std::vector<uint8_t> pictureBytes = ReadFileBytes(a);
  const std::vector<uint8_t> volumeBytes = ReadFileBytes(g);
  const std::string dot = (fs::path(folder.path()) / "." / "a.bmp").string();
  const std::string around = (fs::path(folder.path()) / "sub" / ".." / "a.bmp").string();
  fs::create_directory(folder.Path("sub"));
  std::vector<std::vector<std::string>> cases = {
      {"run", a, "-o", dot},
      {"run", a, "-o", around},
      {"run", a, folder.Path("b.bmp"), "-o", folder.path()},  // a batch into its own folder
      {"run", a, "-o", folder.Path("out.bmp"), "--input-spectrum", dot},
      {"volume", g, "-o", (fs::path(folder.path()) / "." / "g.nrrd").string()},
      {"volume", g, "-o", folder.Path("out.nrrd"), "--input-spectrum", g},
  };
#if defined(_WIN32)
  cases.push_back({"run", a, "-o", Upper(a)});
  const std::string drive = WineDrivePath(a);
  if (!drive.empty()) cases.push_back({"run", a, "-o", drive});
#else
  fs::create_symlink(a, folder.Path("link.bmp"));
  fs::create_hard_link(a, folder.Path("hard.bmp"));
  cases.push_back({"run", a, "-o", folder.Path("link.bmp")});
  cases.push_back({"run", a, "-o", folder.Path("hard.bmp")});
  cases.push_back({"run", folder.Path("link.bmp"), "-o", a});
#endif
  for (const auto& arguments : cases) {
    const HostRun run = RunVexlar(arguments);
    EXPECT_EQ(run.status, 2) << arguments[3] << ": " << run.output;
    EXPECT_NE(run.output.find("a result would overwrite the input"), std::string::npos) << run.output;
  }
  EXPECT_EQ(ReadFileBytes(a), pictureBytes);
  EXPECT_EQ(ReadFileBytes(g), volumeBytes);
  EXPECT_FALSE(fs::exists(folder.Path("out.bmp")));
  EXPECT_TRUE(PartialFiles(folder).empty());
}

// An old OUT.part and leftovers of killed runs are someone else's: never removed, never
// in the way.
TEST(HostFiles, PartialFilesOfOthersAreLeftAloneAndNoneStaysBehind) {
  TempFolder folder;
  WriteBmp24(folder.Path("in.bmp"), Sample(8, 8));
  WriteFileBytes(folder.Path("in.nrrd"), SmallNrrd());
  const std::vector<uint8_t> keep = {'k', 'e', 'e', 'p'};
  for (const char* name : {"out.bmp.part", "out.nrrd.part", "out.bmp.1-0.part", "out.bmp.1-1.part"})
    WriteFileBytes(folder.Path(name), keep);
  ASSERT_EQ(RunVexlar({"run", folder.Path("in.bmp"), "-o", folder.Path("out.bmp")}).status, 0);
  ASSERT_EQ(RunVexlar({"volume", folder.Path("in.nrrd"), "-o", folder.Path("out.nrrd")}).status, 0);
  for (const char* name : {"out.bmp.part", "out.nrrd.part", "out.bmp.1-0.part", "out.bmp.1-1.part"})
    EXPECT_EQ(ReadFileBytes(folder.Path(name)), keep) << name;
  EXPECT_EQ(PartialFiles(folder).size(), 4u);
  TestPicture result;
  EXPECT_TRUE(ReadBmp24(folder.Path("out.bmp"), &result));
}

TEST(HostFiles, AMissingFolderIsTheReasonGiven) {
  TempFolder folder;
  WriteBmp24(folder.Path("in.bmp"), Sample(8, 8));
  WriteFileBytes(folder.Path("in.nrrd"), SmallNrrd());
  const std::string picture = folder.Path("none/out.bmp");
  HostRun run = RunVexlar({"run", folder.Path("in.bmp"), "-o", picture});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(picture + ": cannot write (No such file or directory)"), std::string::npos)
      << run.output;
  const std::string volume = folder.Path("none/out.nrrd");
  run = RunVexlar({"volume", folder.Path("in.nrrd"), "-o", volume});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(volume + ": cannot write (No such file or directory)"), std::string::npos)
      << run.output;
}

#if !defined(_WIN32)

std::string Shell(const std::vector<std::string>& arguments) { return VexlarCommand(arguments); }

TEST(HostFiles, RelativeNamesOfTheInputAreRefusedToo) {
  TempFolder folder;
  WriteBmp24(folder.Path("a.bmp"), Sample(8, 8));
  WriteFileBytes(folder.Path("g.nrrd"), SmallNrrd());
  const std::string cd = "cd " + ShellQuoted(folder.path()) + " && ";
  for (const std::string& command :
       {Shell({"run", "a.bmp", "-o", "./a.bmp"}), Shell({"run", "a.bmp", "-o", folder.Path("a.bmp")}),
        Shell({"volume", "g.nrrd", "-o", "./g.nrrd"}), Shell({"run", "a.bmp", "-o", "-"}) + " >> a.bmp"}) {
    const HostRun run = RunShell("(" + cd + command + ")");
    EXPECT_EQ(run.status, 2) << command << ": " << run.output;
    EXPECT_NE(run.output.find("a result would overwrite the input"), std::string::npos) << run.output;
  }
}

TEST(HostFiles, ALinkIsWrittenThroughAndStaysALink) {
  TempFolder folder;
  WriteBmp24(folder.Path("in.bmp"), Sample(8, 8));
  WriteBmp24(folder.Path("old.bmp"), Sample(2, 2));
  fs::create_symlink(folder.Path("old.bmp"), folder.Path("link.bmp"));
  fs::create_symlink("fresh.bmp", folder.Path("dangling.bmp"));
  for (const char* link : {"link.bmp", "dangling.bmp"}) {
    const HostRun run = RunVexlar({"run", folder.Path("in.bmp"), "-o", folder.Path(link)});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_symlink(folder.Path(link))) << link;
  }
  for (const char* target : {"old.bmp", "fresh.bmp"}) {
    TestPicture result;
    ASSERT_TRUE(ReadBmp24(folder.Path(target), &result)) << target;
    EXPECT_EQ(result.width, 8) << target;
  }
  EXPECT_TRUE(PartialFiles(folder).empty());
}

// A result over a file that other hard links share rewrites that file, so every link sees
// the new result, cut to its length (the old file is larger than any result here).
TEST(HostFiles, AHardLinkedResultStaysOneFile) {
  TempFolder folder;
  WriteBmp24(folder.Path("in.bmp"), Sample(8, 8));
  WriteFileBytes(folder.Path("in.nrrd"), SmallNrrd());
  const std::vector<uint8_t> old(100000, 'x');
  const struct {
    const char* command;
    const char* input;
    const char* output;
  } cases[] = {{"run", "in.bmp", "out.bmp"}, {"run", "in.bmp", "out.ppm"}, {"volume", "in.nrrd", "out.nrrd"}};
  for (const auto& c : cases) {
    WriteFileBytes(folder.Path(c.output), old);
    const std::string twin = folder.Path(std::string("twin-") + c.output);
    fs::create_hard_link(folder.Path(c.output), twin);
    const HostRun run = RunVexlar({c.command, folder.Path(c.input), "-o", folder.Path(c.output)});
    ASSERT_EQ(run.status, 0) << c.output << ": " << run.output;
    EXPECT_EQ(fs::hard_link_count(twin), 2u) << c.output << ": the link was split";
    const std::vector<uint8_t> written = ReadFileBytes(twin);
    EXPECT_EQ(written, ReadFileBytes(folder.Path(c.output))) << c.output;
    EXPECT_LT(written.size(), old.size()) << c.output;
    EXPECT_NE(written.size(), 0u) << c.output;
  }
  TestPicture result;
  EXPECT_TRUE(ReadBmp24(folder.Path("twin-out.bmp"), &result));
  EXPECT_TRUE(PartialFiles(folder).empty());
}

// Writes in.bmp and in.nrrd and returns what the host makes of them as regular files:
// the bytes a stream must get too.
void WriteInputsAndFileResults(const TempFolder& folder, std::vector<uint8_t>* picture, std::vector<uint8_t>* volume) {
  WriteBmp24(folder.Path("in.bmp"), Sample(8, 8));
  WriteFileBytes(folder.Path("in.nrrd"), SmallNrrd());
  ASSERT_EQ(RunVexlar({"run", folder.Path("in.bmp"), "-o", folder.Path("file.bmp")}).status, 0);
  ASSERT_EQ(RunVexlar({"volume", folder.Path("in.nrrd"), "-o", folder.Path("file.nrrd")}).status, 0);
  *picture = ReadFileBytes(folder.Path("file.bmp"));
  *volume = ReadFileBytes(folder.Path("file.nrrd"));
}

// Standard output, a FIFO and a character device get the bytes a file would get, and the
// device stays a device.
TEST(HostFiles, StreamsAndDevicesAreWrittenDirectly) {
  TempFolder folder;
  std::vector<uint8_t> picture;
  std::vector<uint8_t> volume;
  ASSERT_NO_FATAL_FAILURE(WriteInputsAndFileResults(folder, &picture, &volume));

  HostRun run = RunShell("(" + Shell({"run", folder.Path("in.bmp"), "-o", "-", "-v"}) + " > " +
                         ShellQuoted(folder.Path("stdout.bmp")) + ")");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(" -> -: load"), std::string::npos) << "-v goes to stderr: " << run.output;
  EXPECT_EQ(ReadFileBytes(folder.Path("stdout.bmp")), picture);
  run = RunShell("(" + Shell({"volume", folder.Path("in.nrrd"), "-o", "-", "--format", "nrrd"}) + " | cat > " +
                 ShellQuoted(folder.Path("piped.nrrd")) + ")");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(folder.Path("piped.nrrd")), volume);

  ASSERT_EQ(mkfifo(folder.Path("out.fifo").c_str(), 0600), 0);
  run = RunShell("(timeout 60 cat " + ShellQuoted(folder.Path("out.fifo")) + " > " + ShellQuoted(folder.Path("fifo.bmp")) +
                 " & " + Shell({"run", folder.Path("in.bmp"), "-o", folder.Path("out.fifo")}) + " && wait)");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(folder.Path("fifo.bmp")), picture);
  struct stat info;
  ASSERT_EQ(stat(folder.Path("out.fifo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  if (geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  const std::string device = folder.Path("null");
  ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  EXPECT_EQ(RunVexlar({"run", folder.Path("in.bmp"), "-o", device, "--spectrum", device}).status, 0);
  EXPECT_EQ(RunVexlar({"volume", folder.Path("in.nrrd"), "-o", device}).status, 0);
  ASSERT_EQ(stat(device.c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device became a file";
  EXPECT_TRUE(PartialFiles(folder).empty());
}

// Standard input and FIFOs are read once, as streams; a FIFO no longer hangs the host.
TEST(HostFiles, StandardInputAndFifosAreReadAsStreams) {
  TempFolder folder;
  std::vector<uint8_t> picture;
  std::vector<uint8_t> volume;
  ASSERT_NO_FATAL_FAILURE(WriteInputsAndFileResults(folder, &picture, &volume));
  ASSERT_EQ(mkfifo(folder.Path("in.fifo").c_str(), 0600), 0);
  const std::string fifo = ShellQuoted(folder.Path("in.fifo"));
  const struct {
    std::string command;
    std::string output;
    const std::vector<uint8_t>* expected;
  } cases[] = {
      {Shell({"run", "-", "-o", folder.Path("a.bmp")}) + " < " + ShellQuoted(folder.Path("in.bmp")), "a.bmp",
       &picture},
      {"cat " + ShellQuoted(folder.Path("in.bmp")) + " | " + Shell({"run", "-", "-o", folder.Path("b.bmp")}),
       "b.bmp", &picture},
      {"cat " + ShellQuoted(folder.Path("in.bmp")) + " > " + fifo + " & timeout 60 " +
           Shell({"run", folder.Path("in.fifo"), "-o", folder.Path("c.bmp")}),
       "c.bmp", &picture},
      {Shell({"volume", "-", "-o", folder.Path("a.nrrd")}) + " < " + ShellQuoted(folder.Path("in.nrrd")), "a.nrrd",
       &volume},
      {"cat " + ShellQuoted(folder.Path("in.nrrd")) + " > " + fifo + " & timeout 60 " +
           Shell({"volume", folder.Path("in.fifo"), "-o", folder.Path("b.nrrd")}),
       "b.nrrd", &volume},
  };
  for (const auto& c : cases) {
    const HostRun run = RunShell("(" + c.command + ")");
    EXPECT_EQ(run.status, 0) << c.command << ": " << run.output;
    EXPECT_EQ(ReadFileBytes(folder.Path(c.output)), *c.expected) << c.command;
  }
}

// Several processes writing the same names into one folder each get a whole file.
TEST(HostFiles, ProcessesWritingTheSameNamesDoNotDisturbEachOther) {
  TempFolder folder;
  WriteBmp24(folder.Path("in.bmp"), Sample(64, 64));
  WriteFileBytes(folder.Path("in.nrrd"), SmallNrrd());
  std::string command = "(status=0; for i in 1 2 3 4 5 6; do ";
  command += Shell({"run", folder.Path("in.bmp"), "-o", folder.Path("out.bmp")}) + " & ";
  command += Shell({"volume", folder.Path("in.nrrd"), "-o", folder.Path("out.nrrd")}) + " & ";
  command += "done; for job in $(jobs -p); do wait $job || status=1; done; exit $status)";
  const HostRun run = RunShell(command);
  EXPECT_EQ(run.status, 0) << run.output;
  TestPicture result;
  EXPECT_TRUE(ReadBmp24(folder.Path("out.bmp"), &result));
  EXPECT_TRUE(PartialFiles(folder).empty());
}

// A small file system that fills up: as root a tmpfs of 64 KiB, otherwise a limit on the
// file size of the child. Either way the system's reason is given and nothing is left.
class FullDisk {
 public:
  explicit FullDisk(const std::string& folder) : folder_(folder) {
    fs::create_directory(folder);
    mounted_ = geteuid() == 0 && mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~FullDisk() {
    if (mounted_) umount(folder_.c_str());
  }
  // The shell's words that run `command` against the full disk, and the reason expected.
  std::string Run(const std::string& command) const {
    return mounted_ ? command : "(ulimit -f 64; trap '' XFSZ; " + command + ")";
  }
  const char* reason() const { return mounted_ ? "No space left on device" : "File too large"; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

TEST(HostFiles, AFullDiskGivesTheSystemsReasonAndLeavesNothing) {
  TempFolder folder;
  WriteBmp24(folder.Path("in.bmp"), Sample(256, 256));  // 192 KiB of pixels
  std::string nrrd = "NRRD0004\ntype: short\ndimension: 3\nsizes: 64 64 16\nencoding: raw\nendian: little\n\n";
  std::vector<uint8_t> bytes(nrrd.begin(), nrrd.end());
  bytes.resize(bytes.size() + 2 * 64 * 64 * 16, 7);
  WriteFileBytes(folder.Path("in.nrrd"), bytes);
  const FullDisk disk(folder.Path("small"));
  for (const std::string& target : {std::string("out.bmp"), std::string("out.nrrd")}) {
    const std::string output = folder.Path("small/" + target);
    const std::string input = folder.Path(target == "out.bmp" ? "in.bmp" : "in.nrrd");
    const HostRun run = RunShell(disk.Run(Shell({target == "out.bmp" ? "run" : "volume", input, "-o", output})));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(output + ": cannot write (" + disk.reason() + ")"), std::string::npos)
        << run.output;
  }
  EXPECT_TRUE(fs::is_empty(folder.Path("small")));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// An 8-bit run-length picture of 1 KiB whose header claims 8192 x 8192 pixels.
std::vector<uint8_t> HugeRlePicture() {
  std::vector<uint8_t> bytes = Bmp24Header(8192, 8192);
  bytes[10] = 0x36;  // the pixel data after a 256-entry palette: 1078
  bytes[11] = 0x04;
  bytes[28] = 8;
  bytes[30] = 1;
  bytes.resize(54 + 1024, 0x80);
  bytes.push_back(0);  // end of the picture
  bytes.push_back(1);
  bytes[34] = 2;  // biSizeImage
  bytes[35] = bytes[36] = bytes[37] = 0;
  bytes[2] = static_cast<uint8_t>(bytes.size());
  bytes[3] = static_cast<uint8_t>(bytes.size() >> 8);
  bytes[4] = bytes[5] = 0;
  return bytes;
}

// Under a limit on its memory, the job that needs too much fails alone and the batch
// goes on. --max-memory above the limit lets the job past its estimate, so that it runs
// out of memory on the way.
// The address sanitizer's shadow memory cannot live under a memory limit: the test
// command runs this suite in a plain release build too.
TEST(HostMemoryLimit, AJobThatRunsOutOfMemoryFailsAloneAndTheBatchGoesOn) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer cannot run under a memory limit";
  TempFolder folder;
  WriteFileBytes(folder.Path("huge.bmp"), HugeRlePicture());
  WriteBmp24(folder.Path("small.bmp"), Sample(16, 16));
  const HostRun run =
      RunShell("(ulimit -v 700000; " +
               Shell({"run", folder.Path("huge.bmp"), folder.Path("small.bmp"), "-o", folder.Path("out"),
                      "--input-spectrum", folder.Path("spectra"), "-j", "2", "--max-memory", "64G"}) +
               ")");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find(folder.Path("huge.bmp") + ": out of memory ("), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("1 of 2 files failed"), std::string::npos) << run.output;
  TestPicture result;
  EXPECT_TRUE(ReadBmp24(folder.Path("out/small.bmp"), &result));
}

// A volume the transforms cannot take is refused from its header, before 1 GiB of data
// is read (the file is sparse).
TEST(HostMemoryLimit, AVolumeTooLargeIsRefusedBeforeItsDataIsRead) {
  TempFolder folder;
  const std::string header =
      "NRRD0004\ntype: short\ndimension: 3\nsizes: 1024 1024 512\nencoding: raw\nendian: little\n\n";
  WriteFileBytes(folder.Path("big.nrrd"), std::vector<uint8_t>(header.begin(), header.end()));
  fs::resize_file(folder.Path("big.nrrd"), header.size() + (size_t{1} << 30));
  const std::string limit = kAddressSanitizer ? "" : "ulimit -v 400000; ";
  const HostRun run =
      RunShell("(" + limit + Shell({"volume", folder.Path("big.nrrd"), "-o", folder.Path("out.nrrd")}) + ")");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("sizes the transform cannot take (1024 x 1024 x 512 voxels"), std::string::npos)
      << run.output;
}

#endif

}  // namespace
}  // namespace host_test
