// Hostile files and targets: NRRD headers that once crashed teem or kept it busy for
// minutes, detached results that collide with an input's data or fail half-way, every
// kind of target for the spectrum files, links that loop, hard links on a full disk and
// readers that go away. The native build: teem, FIFOs, links and mounts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host_fixtures.h"
#include "host_process.h"

#if !defined(_WIN32)
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace host_test {
namespace {

#if !defined(_WIN32) && defined(VEXLAR_TEEM)

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

const char kHeaderStart[] = "NRRD0004\ntype: short\ndimension: 3\nsizes: 4 4 2\nencoding: raw\nendian: little\n";

// A 4 x 4 x 2 short volume, attached.
std::vector<uint8_t> SmallNrrd() {
  std::vector<uint8_t> bytes = Bytes(std::string(kHeaderStart) + "\n");
  for (int i = 0; i < 32; ++i) {
    bytes.push_back(static_cast<uint8_t>(7 * i));
    bytes.push_back(0);
  }
  return bytes;
}

// The same volume as a detached header `name` with its data in `data`.
void WriteDetached(const TempFolder& folder, const std::string& name, const std::string& data) {
  WriteFileBytes(folder.Path(name), Bytes(std::string(kHeaderStart) + "data file: " + data + "\n"));
  std::vector<uint8_t> samples = SmallNrrd();
  samples.erase(samples.begin(), samples.end() - 64);
  WriteFileBytes(folder.Path(data), samples);
}

std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".part") != std::string::npos || name.find("~vx") != std::string::npos) names.push_back(name);
  }
  return names;
}

std::string Long(size_t count) { return std::string(count, 'a'); }

// Headers that overflowed teem's message buffers, used a value as a printf format, or
// kept it busy for minutes: each is one line naming the field, refused at once.
TEST(HostHostileNrrd, HostileHeadersAreRefusedAtOnceNamingTheField) {
  TempFolder folder;
  std::string list = std::string(kHeaderStart) + "data file: LIST\n";
  for (int i = 0; i < 1000000; ++i) list += "n" + std::to_string(i) + ".raw\n";
  std::string pairs = kHeaderStart;
  for (int i = 0; i < 20000; ++i) pairs += "k" + std::to_string(i) + ":=v\n";
  std::string formats;
  for (int i = 0; i < 50; ++i) formats += "%d";
  const std::string sizes = "NRRD0004\ntype: short\ndimension: 3\nsizes: 2 2 1000000\nencoding: raw\nendian: little\n";
  const struct {
    std::string header;
    std::string message;
  } cases[] = {
      {"NRRD0004\ntype: " + Long(2000) + "\n", "field 'type': the value is longer than 256"},
      {std::string(kHeaderStart) + "space: " + Long(980) + "\n", "field 'space': the value is longer than 256"},
      {std::string(kHeaderStart) + "kinds: " + Long(990) + " a b\n", "field 'kinds': the value is longer"},
      {std::string(kHeaderStart) + "space directions: " + Long(5000) + "\n", "field 'space directions': header line"},
      {std::string(kHeaderStart) + Long(1000) + ": x\n", "header line 7 ('aaaa"},
      {std::string(kHeaderStart) + "data file: " + Long(1000) + "\n", "field 'data file': the value is longer"},
      {std::string(kHeaderStart) + "data file: " + formats + " 1 2 1\n", "field 'data file': the format must hold"},
      {std::string(kHeaderStart) + "data file: s%d%s.raw 1 2 1\n", "field 'data file': the format must hold"},
      {std::string(kHeaderStart) + "data file: s%n.raw\n", "field 'data file': a single data file's name holds no %"},
      {std::string(kHeaderStart) + "data file: s%03d.raw 1 5 1\n",
       "the format names 5 data files, the sizes call for 2"},
      {list, "field 'data file': more than 32767 data files listed"},
      {sizes + "data file: s%03d.raw 1 1000000 1\n", "field 'sizes': '1000000' is not a whole number"},
      {pairs + "\n", "more than 1024 comments and key/value pairs"},
      {std::string(kHeaderStart) + "data file: /dev/zero\n", "data file '/dev/zero': not a regular file"},
  };
  for (const auto& c : cases) {
    WriteFileBytes(folder.Path("h.nhdr"), Bytes(c.header));
    const auto start = std::chrono::steady_clock::now();
    const HostRun run = RunVexlar({"volume", folder.Path("h.nhdr"), "-o", folder.Path("out.nrrd")});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.status, 1) << c.message << ": " << run.output.substr(0, 300);
    EXPECT_EQ(run.output.rfind("vexlar: " + folder.Path("h.nhdr") + ": ", 0), 0u) << run.output.substr(0, 300);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output.substr(0, 300);
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output.substr(0, 300);
    EXPECT_LT(seconds, 1.0) << c.message;
  }
  EXPECT_FALSE(fs::exists(folder.Path("out.nrrd")));
}

// What teem's tool writes the host reads, attached and detached, and the other way round.
TEST(HostHostileNrrd, DetachedPairsRoundTripWithTheReferenceTool) {
  if (RunShell("command -v teem-unu >/dev/null").status != 0) GTEST_SKIP() << "teem-apps is not installed";
  TempFolder folder;
  WriteFileBytes(folder.Path("in.nrrd"), SmallNrrd());
  const std::string cd = "cd " + ShellQuoted(folder.path()) + " && ";
  ASSERT_EQ(RunShell(cd + "teem-unu save -f nrrd -e gzip -i in.nrrd -o unu.nhdr").status, 0);
  HostRun run = RunVexlar({"volume", folder.Path("unu.nhdr"), "-o", folder.Path("out.nhdr")});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(folder.Path("out.raw.gz")));
  run = RunShell(cd + "teem-unu save -f nrrd -e raw -en little -i out.nhdr -o back.nrrd");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<uint8_t> in = SmallNrrd();
  const std::vector<uint8_t> back = ReadFileBytes(folder.Path("back.nrrd"));
  ASSERT_GE(back.size(), 64u);
  EXPECT_EQ(std::vector<uint8_t>(back.end() - 64, back.end()), std::vector<uint8_t>(in.end() - 64, in.end()));
  EXPECT_TRUE(Leftovers(folder.path()).empty());
}

// A .nhdr result whose data file is an input's, a folder, on a full disk: refused or
// failed with the reason, the old pair and the input as they were, nothing left behind.
TEST(HostHostileNrrd, DetachedResultsNeverBreakAnInputOrAnOldPair) {
  TempFolder folder;
  WriteDetached(folder, "x.nhdr", "y.raw");
  WriteDetached(folder, "z.nhdr", "z.nrrd");
  WriteFileBytes(folder.Path("small.nrrd"), SmallNrrd());
  fs::create_directories(folder.Path("d/out.raw"));
  const std::vector<uint8_t> data = ReadFileBytes(folder.Path("y.raw"));
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } cases[] = {
      {{"volume", folder.Path("x.nhdr"), "-o", folder.Path("y.nhdr"), "--pass", "0:0.05"},
       2,
       folder.Path("y.raw") + ": a result would overwrite the input"},
      {{"volume", folder.Path("x.nhdr"), "-o", folder.Path("d/../y.nhdr")},
       2,
       folder.Path("d/../y.raw") + ": a result would overwrite the input"},
      {{"volume", folder.Path("z.nhdr"), "-o", folder.Path("o.nrrd"), "--spectrum-data", folder.Path("z.nrrd")},
       2,
       folder.Path("z.nrrd") + ": a result would overwrite the input"},
      {{"volume", folder.Path("small.nrrd"), "-o", folder.Path("d/out.nhdr")},
       1,
       folder.Path("d/out.raw") + ": cannot write (a directory)"},
  };
  for (const auto& c : cases) {
    const HostRun run = RunVexlar(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
  EXPECT_EQ(ReadFileBytes(folder.Path("y.raw")), data);
  EXPECT_FALSE(fs::exists(folder.Path("y.nhdr")));
  EXPECT_FALSE(fs::exists(folder.Path("d/out.nhdr")));
  EXPECT_TRUE(Leftovers(folder.path()).empty());
  EXPECT_TRUE(Leftovers(folder.Path("d")).empty());

  if (geteuid() != 0) GTEST_SKIP() << "a full disk needs root to mount a small tmpfs";
  const std::string disk = folder.Path("disk");
  fs::create_directory(disk);
  ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k"), 0);
  std::string big = "NRRD0004\ntype: short\ndimension: 3\nsizes: 64 64 8\nencoding: raw\nendian: little\n\n";
  std::vector<uint8_t> bytes = Bytes(big);
  bytes.resize(bytes.size() + 2 * 64 * 64 * 8, 3);
  WriteFileBytes(folder.Path("big.nrrd"), bytes);
  WriteDetached(folder, "old.nhdr", "old.raw");
  fs::copy_file(folder.Path("old.nhdr"), disk + "/out.nhdr");
  fs::copy_file(folder.Path("old.raw"), disk + "/out.raw");
  const HostRun run = RunVexlar({"volume", folder.Path("big.nrrd"), "-o", disk + "/out.nhdr"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(disk + "/out.raw: cannot write (No space left on device)"), std::string::npos)
      << run.output;
  EXPECT_EQ(ReadFileBytes(disk + "/out.nhdr"), ReadFileBytes(folder.Path("old.nhdr")));
  EXPECT_EQ(ReadFileBytes(disk + "/out.raw"), ReadFileBytes(folder.Path("old.raw")));
  EXPECT_TRUE(Leftovers(disk).empty());
  umount(disk.c_str());
}

// Killed at any moment of its save, a detached result never holds a cut file, and never
// a new header over old data: each file is the old one or the new one whole, and the
// data takes its place before the header does. The kills fall in the last half of a
// full run, where the compressed data is written.
TEST(HostHostileNrrd, AKilledDetachedSaveLeavesAWholePair) {
  TempFolder folder;
  std::vector<uint8_t> bytes =
      Bytes("NRRD0004\ntype: float\ndimension: 3\nsizes: 128 128 64\nencoding: raw\nendian: little\n\n");
  uint32_t state = 12345;  // noise, which gzip cannot shrink much
  for (size_t i = 0; i < size_t{128} * 128 * 64; ++i) {
    state = state * 1103515245u + 12345u;
    const float value = static_cast<float>(state >> 16);
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(bits >> (8 * b)));
  }
  WriteFileBytes(folder.Path("raw.nrrd"), bytes);
  const std::string cd = "cd " + ShellQuoted(folder.path()) + " && ";
  if (RunShell(cd + "teem-unu save -f nrrd -e gzip -i raw.nrrd -o in.nrrd").status != 0)
    GTEST_SKIP() << "teem-apps is not installed";
  const std::string command = VexlarCommand({"volume", folder.Path("in.nrrd"), "-o", folder.Path("out.nhdr")});
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunShell(command).status, 0);
  const double full = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const uintmax_t newSize = fs::file_size(folder.Path("out.raw.gz"));
  int broken = 0;
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::remove(folder.Path("out.raw.gz"));
    WriteDetached(folder, "out.nhdr", "out.raw.gz");  // the old pair: 64 bytes, which gzip cannot read
    RunShell("timeout -s KILL " + std::to_string(full * (0.5 + attempt / 30.0)) + " " + command + " 2>/dev/null");
    const std::vector<uint8_t> text = ReadFileBytes(folder.Path("out.nhdr"));
    const bool isNew = std::string(text.begin(), text.end()).find("sizes: 128 128 64") != std::string::npos;
    const uintmax_t size = fs::file_size(folder.Path("out.raw.gz"));
    const bool whole = size == newSize || size == 64u;
    if (!whole || (isNew && size != newSize)) ++broken;
  }
  EXPECT_EQ(broken, 0);
}

// Every kind of target for the files beside the result: a partial name of another's and a
// link in its place are left alone, devices and FIFOs stay what they are, a link is
// written through, a loop of links is refused and an input named like a partial file
// survives.
TEST(HostHostileTargets, EverySpectrumFileGoesThroughTheResultWriter) {
  TempFolder folder;
  WriteFileBytes(folder.Path("in.nrrd"), SmallNrrd());
  WriteBmp24(folder.Path("in.bmp"),
             TestPicture::Grey(8, 8, [](int x, int y) { return static_cast<uint8_t>(9 * x + y); }));
  const std::vector<uint8_t> victim = Bytes("victim");
  for (const char* option : {"--spectrum-data", "--spectrum", "--gain-picture"}) {
    SCOPED_TRACE(option);
    const std::string extension = std::string(option) == "--spectrum-data" ? ".nrrd" : ".bmp";
    const std::string name = folder.Path(std::string("s") + extension);
    const std::vector<std::string> base = {
        "run", folder.Path("in.bmp"), "-o", folder.Path("out.bmp"), "--pass", "0:0.2", "--shape", "gaussian", option};
    auto run = [&](const std::string& target) {
      std::vector<std::string> arguments = base;
      arguments.push_back(target);
      return RunVexlar(arguments);
    };
    // Someone else's partial file, and a link planted where the old fixed name was.
    WriteFileBytes(name + ".part", victim);
    WriteFileBytes(folder.Path("victim.txt"), victim);
    fs::remove(name);
    HostRun result = run(name);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(ReadFileBytes(name + ".part"), victim);
    fs::remove(name + ".part");
    fs::create_symlink(folder.Path("victim.txt"), name + ".part");
    EXPECT_EQ(run(name).status, 0);
    EXPECT_EQ(ReadFileBytes(folder.Path("victim.txt")), victim);
    fs::remove(name + ".part");
    // A link is written through and stays a link.
    fs::remove(name);
    fs::create_symlink(folder.Path(std::string("real") + extension), name);
    EXPECT_EQ(run(name).status, 0);
    EXPECT_TRUE(fs::is_symlink(name));
    EXPECT_GT(ReadFileBytes(folder.Path(std::string("real") + extension)).size(), 54u);
    // A loop of links is refused with the system's reason.
    fs::remove(name);
    fs::create_symlink(folder.Path("loop-b"), name);
    fs::create_symlink(name, folder.Path("loop-b"));
    result = run(name);
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find(name + ": cannot write (Too many levels of symbolic links)"), std::string::npos)
        << result.output;
    EXPECT_TRUE(fs::is_symlink(name));
    fs::remove(folder.Path("loop-b"));
    // A FIFO gets the bytes and stays a FIFO.
    fs::remove(name);
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    std::vector<std::string> arguments = base;
    arguments.push_back(name);
    result = RunShell("(timeout 60 cat " + ShellQuoted(name) + " > " + ShellQuoted(folder.Path("fifo.out")) + " & " +
                      VexlarCommand(arguments) + " && wait)");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_GT(ReadFileBytes(folder.Path("fifo.out")).size(), 54u);
    struct stat info;
    ASSERT_EQ(stat(name.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    fs::remove(name);
  }
  // An input named like the old fixed partial file of a spectrum's data.
  fs::copy_file(folder.Path("in.bmp"), folder.Path("photo.nrrd.part"));
  const std::vector<uint8_t> input = ReadFileBytes(folder.Path("photo.nrrd.part"));
  const HostRun run = RunVexlar({"run", folder.Path("photo.nrrd.part"), "-o", folder.Path("p.bmp"), "--format", "bmp",
                                 "--spectrum-data", folder.Path("photo.nrrd")});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(folder.Path("photo.nrrd.part")), input);
  for (const std::string& left : Leftovers(folder.path())) EXPECT_EQ(left, "photo.nrrd.part");
}

// Results of every format over a loop of links are refused; the loop stays.
TEST(HostHostileTargets, ALoopOfLinksIsRefusedByEveryWriter) {
  TempFolder folder;
  WriteFileBytes(folder.Path("in.nrrd"), SmallNrrd());
  WriteBmp24(folder.Path("in.bmp"), TestPicture::Grey(8, 8, [](int x, int) { return static_cast<uint8_t>(x); }));
  for (const char* output : {"l.bmp", "l.png", "l.tif", "l.ppm", "l.nrrd", "l.nhdr"}) {
    SCOPED_TRACE(output);
    const std::string loop = folder.Path(output);
    fs::create_symlink(folder.Path("other"), loop);
    fs::create_symlink(loop, folder.Path("other"));
    const bool volume = std::string(output).find(".n") != std::string::npos;
    const HostRun run = RunVexlar({volume ? "volume" : "run", folder.Path(volume ? "in.nrrd" : "in.bmp"), "-o", loop});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("(Too many levels of symbolic links)"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_symlink(loop));
    fs::remove(loop);
    fs::remove(folder.Path("other"));
  }
  EXPECT_TRUE(Leftovers(folder.path()).empty());
}

// A hard-linked result on a disk too full for it keeps its old content under both names.
TEST(HostHostileTargets, AHardLinkedResultOnAFullDiskKeepsItsOldContent) {
  if (geteuid() != 0) GTEST_SKIP() << "a full disk needs root to mount a small tmpfs";
  TempFolder folder;
  WriteBmp24(folder.Path("in.bmp"),
             TestPicture::Grey(120, 120, [](int x, int y) { return static_cast<uint8_t>(x ^ y); }));
  const std::string disk = folder.Path("disk");
  fs::create_directory(disk);
  ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=128k"), 0);
  const std::vector<uint8_t> old(8000, 'o');
  for (const char* output : {"o.bmp", "o.ppm", "o.tif"}) {
    SCOPED_TRACE(output);
    const std::string path = disk + "/" + output;
    WriteFileBytes(path, old);
    fs::create_hard_link(path, disk + "/twin");
    WriteFileBytes(disk + "/filler", std::vector<uint8_t>(40000, 1));
    const HostRun run = RunVexlar({"run", folder.Path("in.bmp"), "-o", path});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("(No space left on device)"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(ReadFileBytes(disk + "/twin"), old);
    EXPECT_EQ(fs::hard_link_count(path), 2u);
    for (const char* name : {"twin", "filler"}) fs::remove(disk + "/" + name);
    fs::remove(path);
    EXPECT_TRUE(fs::is_empty(disk));
  }
  umount(disk.c_str());
}

// A reader that goes away leaves no copy in the temporary folder; a folder that cannot
// be made says why.
TEST(HostHostileTargets, LeftoversAndReasons) {
  TempFolder folder;
  WriteBmp24(folder.Path("in.bmp"), TestPicture::Grey(256, 256, [](int x, int) { return static_cast<uint8_t>(x); }));
  fs::create_directory(folder.Path("tmp"));
  HostRun run = RunShell("(TMPDIR=" + ShellQuoted(folder.Path("tmp")) + " " +
                         VexlarCommand({"run", folder.Path("in.bmp"), "-o", "-"}) + " | head -c 10 >/dev/null)");
  EXPECT_TRUE(fs::is_empty(folder.Path("tmp"))) << Leftovers(folder.Path("tmp")).size();
  WriteFileBytes(folder.Path("blocker"), {1});
  run = RunVexlar({"run", folder.Path("in.bmp"), "-o", folder.Path("blocker/")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("blocker/: cannot make the output folder ("), std::string::npos) << run.output;
}

// A detached header from standard input finds its data in the working directory, never
// in the temporary folder where the host keeps its copy of the stream.
TEST(HostHostileNrrd, AHeaderFromAStreamFindsItsDataInTheWorkingDirectory) {
  TempFolder folder;
  WriteDetached(folder, "x.nhdr", "y.raw");
  fs::create_directory(folder.Path("tmp"));
  fs::create_directory(folder.Path("elsewhere"));
  WriteFileBytes(folder.Path("tmp/y.raw"), std::vector<uint8_t>(64, 0xEE));  // planted
  const std::string environment = "TMPDIR=" + ShellQuoted(folder.Path("tmp")) + " ";
  HostRun run = RunShell("(cd " + ShellQuoted(folder.path()) + " && " + environment +
                         VexlarCommand({"volume", "-", "-o", folder.Path("out.nrrd")}) + " < x.nhdr)");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::vector<uint8_t> out = ReadFileBytes(folder.Path("out.nrrd"));
  ASSERT_GE(out.size(), 64u);
  EXPECT_EQ(std::vector<uint8_t>(out.end() - 64, out.end()), ReadFileBytes(folder.Path("y.raw")));
  run = RunShell("(cd " + ShellQuoted(folder.Path("elsewhere")) + " && " + environment +
                 VexlarCommand({"volume", "-", "-o", folder.Path("out2.nrrd")}) + " < ../x.nhdr)");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("data file '" + folder.Path("elsewhere") + "/y.raw': cannot open"), std::string::npos)
      << run.output;
}

#endif

}  // namespace
}  // namespace host_test
