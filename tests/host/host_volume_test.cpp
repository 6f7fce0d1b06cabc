// `vexlar volume` end to end: NRRD (short and ushort, either byte order) and raw data
// through Volume2Lattice, the transform chain and Lattice2Volume, the header written
// back, NRRD's own reference tool reading what the host wrote, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "host_fixtures.h"
#include "host_process.h"

namespace host_test {
namespace {

// Spelt out because M_PI is not part of standard C++.
constexpr double kPi = 3.14159265358979323846;

// A small volume with x running fastest, then y, then z, the order in which the samples lie in the
// file.
struct TestVolume {
  int sizes[3];
  // Held as 32-bit integers so that one type covers both -2000 from a signed file and 64999 from
  // an unsigned one.
  std::vector<int32_t> values;  // in the file's type
};

// Calls value once per voxel. The voxel (i, j, k) lands at index i + x * (j + y * k): in an 8 x 4
// x 2 volume, (1, 2, 1) is at 1 + 8 * (2 + 4 * 1) = 49. The plain function pointer also accepts a
// lambda, as long as it captures nothing.
TestVolume MakeVolume(int x, int y, int z, int32_t (*value)(int, int, int)) {
  TestVolume volume{{x, y, z}, {}};
  for (int k = 0; k < z; ++k)
    for (int j = 0; j < y; ++j)
      for (int i = 0; i < x; ++i) volume.values.push_back(value(i, j, k));
  return volume;
}

// Turns each value into two bytes in the wanted order, independent of the byte order of the
// machine running the test.
std::vector<uint8_t> Samples(const TestVolume& volume, bool bigEndian) {
  std::vector<uint8_t> bytes;
  for (int32_t value : volume.values) {
    // The cast keeps the low 16 bits, which is the two's complement form of a negative value: -2
    // becomes 0xFFFE, written FE FF in little-endian order and FF FE in big-endian order.
    const auto bits = static_cast<uint16_t>(value);
    const uint8_t low = static_cast<uint8_t>(bits & 0xFF);
    const uint8_t high = static_cast<uint8_t>(bits >> 8);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  }
  return bytes;
}

// Writes header and samples as one file. The type is passed as text because NRRD has several
// spellings for the same type, and the spacings and content are fixed so that tests can look for
// them in the result. The blank line at the end of the header is what separates it from the data.
void WriteNrrd(const std::string& path, const TestVolume& volume, const char* type, bool bigEndian) {
  const std::string header = std::string("NRRD0004\ntype: ") + type + "\ndimension: 3\nsizes: " +
                             std::to_string(volume.sizes[0]) + " " + std::to_string(volume.sizes[1]) + " " +
                             std::to_string(volume.sizes[2]) + "\nspacings: 0.5 1 2.5\ncontent: test head\n" +
                             "encoding: raw\nendian: " + (bigEndian ? "big" : "little") + "\n\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  const std::vector<uint8_t> samples = Samples(volume, bigEndian);
  bytes.insert(bytes.end(), samples.begin(), samples.end());
  WriteFileBytes(path, bytes);
}

// The little-endian samples at the end of a file, as values of the given signedness.
std::vector<int32_t> TrailingValues(const std::vector<uint8_t>& bytes, size_t count, bool isSigned) {
  std::vector<int32_t> values;
  // A file too short for count samples gives an empty list, which LargestDifference then reports
  // as a huge difference instead of reading before the start of the buffer.
  if (bytes.size() < 2 * count) return values;
  // Counting back from the end finds the data without parsing the header, so the same function
  // serves NRRD and raw files.
  for (size_t i = bytes.size() - 2 * count; i < bytes.size(); i += 2) {
    const auto bits = static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8));
    // The same bits mean different numbers: 0xF830 is 63536 unsigned and -2000 signed. Both
    // branches are promoted to int, so neither value is changed by sharing one expression.
    values.push_back(isSigned ? static_cast<int16_t>(bits) : bits);
  }
  return values;
}

int32_t LargestDifference(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
  // Lists of different length have no meaningful difference. 1 << 20 is larger than 65535, the
  // widest gap between two 16-bit values, so it fails every tolerance used here.
  if (a.size() != b.size()) return 1 << 20;
  int32_t largest = 0;
  for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

// Both patterns vary along all three axes, so swapped axes or shifted samples change the values.
// For indices from zero up, this one stays within -2000 to 1999 and the unsigned one within 1000
// to 64999, so both fit their 16-bit types.
int32_t SignedPattern(int x, int y, int z) { return (x * 397 + y * 1013 + z * 4099) % 4000 - 2000; }
int32_t UnsignedPattern(int x, int y, int z) { return 1000 + (x * 7919 + y * 3571 + z * 15013) % 64000; }

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Returns the fields up to and including the last field's newline, without the blank line; the
// data therefore starts at the header's size plus 1. With no blank line in the file, npos + 1
// wraps to 0 and the result is empty.
std::string HeaderOf(const std::vector<uint8_t>& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  return text.substr(0, text.find("\n\n") + 1);
}

// How each build's writer spells the type: teem's name, or the Windows host's short one.
#if defined(_WIN32)
constexpr char kUnsignedShortField[] = "type: ushort\n";
#else
constexpr char kUnsignedShortField[] = "type: unsigned short\n";
#endif

// With no band given, the forward and inverse transforms must cancel after rounding to integers.
// The cases pair both types with both byte orders, and the result is expected in little-endian
// order whatever the input had.
TEST(HostVolume, NrrdRoundTripKeepsTheVoxelsAndTheHeader) {
  const struct {
    const char* type;
    bool bigEndian;
    int32_t (*pattern)(int, int, int);
    const char* written;
  } cases[] = {
      {"short", false, SignedPattern, "type: short\n"},
      {"short", true, SignedPattern, "type: short\n"},
      {"unsigned short", false, UnsignedPattern, kUnsignedShortField},  // values above 32767
      {"ushort", true, UnsignedPattern, kUnsignedShortField},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    const TestVolume volume = MakeVolume(8, 4, 2, c.pattern);
    WriteNrrd(folder.Path("in.nrrd"), volume, c.type, c.bigEndian);
    const HostRun run = RunVexlar({"volume", folder.Path("in.nrrd"), "-o", folder.Path("out.nrrd"), "-t", "fht"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<uint8_t> out = ReadFileBytes(folder.Path("out.nrrd"));
    const std::string header = HeaderOf(out);
    for (const std::string& field : {std::string(c.written), std::string("sizes: 8 4 2\n"),
                                    std::string("spacings: 0.5 1 2.5\n"), std::string("encoding: raw\n"),
                                    std::string("endian: little\n"), std::string("content: test head\n")})
      EXPECT_NE(header.find(field), std::string::npos) << c.type << ": " << field << header;
    // Taken from the expected type field, so the samples are decoded by what the output file
    // declares and not by the input's spelling.
    const bool isSigned = std::string(c.written) == "type: short\n";
    // The extra 1 is the newline of the blank line that HeaderOf leaves out; 64 voxels then take
    // 128 bytes, with nothing after them.
    EXPECT_EQ(out.size(), header.size() + 1 + 2 * volume.values.size()) << c.type;
    EXPECT_EQ(LargestDifference(TrailingValues(out, volume.values.size(), isSigned), volume.values), 0) << c.type;
  }
  // Each case replaced the result of the one before it; no partial file stays behind.
  EXPECT_EQ(folder.FileNames().size(), 2u);
}

// A spacing beyond single precision and a content longer than the record's text field,
// cut there inside a UTF-8 character, come back whole, and the result reads again.
TEST(HostVolume, WhatTheHostWritesItReadsBack) {
  TempFolder folder;
  std::string content;
  for (int i = 0; i < 200; ++i) content += "\xC3\xA9";  // e acute, two bytes each
  const std::string header = "NRRD0004\ntype: short\ndimension: 3\nsizes: 4 4 2\nspacings: 1e300 1 0.1\ncontent: " +
                             content + "\nencoding: raw\nendian: little\n\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  // 4 x 4 x 2 voxels of two bytes are 64 bytes. Their values do not matter here, since only the
  // header is checked.
  bytes.resize(bytes.size() + 64, 1);
  WriteFileBytes(folder.Path("in.nrrd"), bytes);
  HostRun run = RunVexlar({"volume", folder.Path("in.nrrd"), "-o", folder.Path("once.nrrd")});
  ASSERT_EQ(run.status, 0) << run.output;
  // The host's own first result is the second input, so a field checked below has passed through
  // both its reader and its writer twice.
  run = RunVexlar({"volume", folder.Path("once.nrrd"), "-o", folder.Path("twice.nrrd")});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string written = HeaderOf(ReadFileBytes(folder.Path("twice.nrrd")));
  // Seventeen significant digits identify a double uniquely, which is why 0.1 appears as
  // 0.10000000000000001. In single precision 1e300 would overflow, as a float ends near 3.4e38.
  EXPECT_NE(written.find("spacings: 1.0000000000000001e+300 1 0.10000000000000001\n"), std::string::npos) << written;
#if !defined(VEXLAR_TEEM)  // teem's writer leaves out a content that is not ASCII
  EXPECT_NE(written.find("content: " + content + "\n"), std::string::npos) << written;
#endif
}

TEST(HostVolume, RawDataWithGivenSizesComesBackRaw) {
  TempFolder folder;
  const TestVolume volume = MakeVolume(6, 5, 3, UnsignedPattern);  // padded to 8 x 8 x 4
  WriteFileBytes(folder.Path("in.raw"), Samples(volume, false));
  // Raw data has no header, so sizes and type come from the command line.
  const HostRun run = RunVexlar({"volume", folder.Path("in.raw"), "--size", "6,5,3", "--type", "ushort", "-o",
                                 folder.Path("out.raw"), "-t", "dct"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<uint8_t> out = ReadFileBytes(folder.Path("out.raw"));
  // 6 x 5 x 3 voxels give 90 samples and 180 bytes: the padding must be cropped away and no header
  // put in front.
  EXPECT_EQ(out.size(), 2 * volume.values.size());
  // One step of difference is allowed for rounding on the way through the floating-point
  // transform.
  EXPECT_LE(LargestDifference(TrailingValues(out, volume.values.size(), false), volume.values), 1);
}

TEST(HostVolume, ALowPassClearsAFrequencyAlongZ) {
  TempFolder folder;
  // 500 + 1000 cos(2 pi 4 z / 16): distance 4 of 16 along z.
  const TestVolume volume = MakeVolume(4, 4, 16, [](int, int, int z) {
    // The angle 2 pi 4 z / 16 shortens to pi z / 2, so the slices repeat 1500, 500, -500, 500.
    // Rounding matters: at z = 3 the cosine comes out slightly below zero, and plain truncation
    // would store 499 instead of 500.
    return static_cast<int32_t>(std::lround(500.0 + 1000.0 * std::cos(kPi * z / 2)));
  });
  WriteNrrd(folder.Path("in.nrrd"), volume, "short", false);
  const HostRun run =
      RunVexlar({"volume", folder.Path("in.nrrd"), "-o", folder.Path("out.nrrd"), "--pass", "0:0.1"});
  ASSERT_EQ(run.status, 0) << run.output;
  // The wave makes a quarter cycle per voxel, outside the band from 0 to 0.1. Only the mean of 500
  // is left.
  const std::vector<int32_t> flat(volume.values.size(), 500);
  EXPECT_LE(LargestDifference(TrailingValues(ReadFileBytes(folder.Path("out.nrrd")), flat.size(), true), flat), 1);
}

#if !defined(_WIN32)
// The name Debian gives NRRD's tool, or the plain one; empty when neither is there.
std::string Unu() {
  // Only the exit status of command -v counts; the path it prints is thrown away. The first name
  // found is used, and callers skip their test on an empty result.
  for (const char* name : {"teem-unu", "unu"})
    if (RunShell(std::string("command -v ") + name + " >/dev/null").status == 0) return name;
  return "";
}
#endif

#if !defined(_WIN32)
// A 1-D signal goes through the 1-D transforms and comes back with no band; a 4-D series
// is filtered volume by volume: each volume of its result is that volume filtered alone.
TEST(HostVolume, OneDimensionalSignalsAndFourDimensionalSeries) {
  const std::string unu = Unu();
  if (unu.empty()) GTEST_SKIP() << "teem-apps is not installed (scripts/install-deps.sh installs it)";
  TempFolder folder;
  // Put in front of each shell command so that the tool can use bare file names, quoted in case
  // the path holds spaces. RunVexlar gets full paths instead.
  const std::string cd = "cd '" + folder.path() + "' && ";
  // Uses EXPECT because the fatal ASSERT macros return without a value, which a lambda returning a
  // HostRun cannot do. The tool's diff is judged by the word \"same\" in its output; its status is
  // expected to be 0 even for files that differ.
  const auto shell = [](const std::string& command) {
    const HostRun run = RunShell(command);
    EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
    return run;
  };
  // A 1-D float signal of 50 samples, and a series of 3 volumes of 6 x 5 x 4 shorts.
  shell(cd + "seq 0 49 | awk '{print sin($1 / 3)}' | " + unu + " make -i - -s 50 -t float -e ascii -o line.nrrd");
  // 360 numbers fill 6 x 5 x 4 x 3 samples. The values run from 0 to 199, so a float holds them
  // exactly and no note about lost precision may appear below.
  shell(cd + "seq 0 359 | awk '{print ($1 * 37) % 200}' | " + unu +
        " make -i - -s 6 5 4 3 -t short -e ascii -o series.nrrd");
  for (const char* kind : {"fft", "dct", "fht"}) {
    const HostRun run = RunVexlar({"volume", folder.Path("line.nrrd"), "-o", folder.Path("line-out.nrrd"), "-t", kind});
    ASSERT_EQ(run.status, 0) << kind << "\n" << run.output;
    // The signal is stored as floats, so a small tolerance replaces the exact match that the
    // integer series gets.
    EXPECT_NE(shell(cd + unu + " diff line.nrrd line-out.nrrd -eps 1e-5").output.find("same"), std::string::npos)
        << kind;
  }
  HostRun run = RunVexlar({"volume", folder.Path("series.nrrd"), "-o", folder.Path("series-out.nrrd")});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(shell(cd + unu + " diff series.nrrd series-out.nrrd").output.find("same"), std::string::npos);
  EXPECT_EQ(run.output.find("not exact"), std::string::npos) << run.output;
  // An int above 2^24 is rounded by the float the host works in, and the user is told.
  shell(cd + "printf '16777217 5 6 7' | " + unu + " make -i - -s 4 -t int -e ascii -o wide.nrrd");
  run = RunVexlar({"volume", folder.Path("wide.nrrd"), "-o", folder.Path("wide-out.nrrd"), "-t", "dct"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("note: 1 sample is not exact as a 32-bit float"), std::string::npos) << run.output;
  run = RunVexlar({"volume", folder.Path("series.nrrd"), "-o", folder.Path("series-low.nrrd"), "--pass", "0:0.2"});
  ASSERT_EQ(run.status, 0) << run.output;
  // The first and last volumes are cut out along the fourth axis, so a wrong offset into the
  // series, or filtering across its volumes, would show.
  for (const char* t : {"0", "2"}) {
    shell(cd + unu + " slice -a 3 -p " + t + " -i series.nrrd -o one.nrrd && " + unu + " slice -a 3 -p " + t +
          " -i series-low.nrrd -o got.nrrd");
    run = RunVexlar({"volume", folder.Path("one.nrrd"), "-o", folder.Path("want.nrrd"), "--pass", "0:0.2"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(shell(cd + unu + " diff want.nrrd got.nrrd").output.find("same"), std::string::npos) << "volume " << t;
    // Guards the check above: had the filter done nothing, both results would equal the input and
    // still match each other.
    EXPECT_EQ(shell(cd + unu + " diff one.nrrd got.nrrd").output.find("same"), std::string::npos) << "volume " << t;
  }
  // --per-slice takes each slice of each volume alone.
  run = RunVexlar({"volume", folder.Path("series.nrrd"), "-o", folder.Path("series-slices.nrrd"), "--pass", "0:0.2",
                   "--per-slice"});
  ASSERT_EQ(run.status, 0) << run.output;
  shell(cd + unu + " slice -a 3 -p 1 -i series.nrrd -o one.nrrd && " + unu +
        " slice -a 3 -p 1 -i series-slices.nrrd -o got.nrrd");
  run =
      RunVexlar({"volume", folder.Path("one.nrrd"), "-o", folder.Path("want.nrrd"), "--pass", "0:0.2", "--per-slice"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(shell(cd + unu + " diff want.nrrd got.nrrd").output.find("same"), std::string::npos);
  // The slice-by-slice result must differ from the whole-volume one, or an ignored --per-slice
  // would pass unnoticed.
  EXPECT_EQ(shell(cd + unu + " diff series-low.nrrd series-slices.nrrd").output.find("same"), std::string::npos);
}
#endif

// What NRRD's own tool makes of the host's file: its header and the same voxels.
TEST(HostVolume, TheReferenceToolReadsWhatTheHostWrote) {
#if defined(_WIN32)
  GTEST_SKIP() << "the NRRD tool runs in the native build";
#else
  const std::string unu = Unu();
  if (unu.empty()) GTEST_SKIP() << "teem-apps is not installed (scripts/install-deps.sh installs it)";
  TempFolder folder;
  const TestVolume volume = MakeVolume(8, 4, 2, UnsignedPattern);
  // Big-endian input makes the host swap bytes, so the file the tool reads is not merely a copy of
  // the input's data.
  WriteNrrd(folder.Path("in.nrrd"), volume, "ushort", true);
  ASSERT_EQ(RunVexlar({"volume", folder.Path("in.nrrd"), "-o", folder.Path("out.nrrd")}).status, 0);

  const HostRun head = RunShell(unu + " head '" + folder.Path("out.nrrd") + "'");
  ASSERT_EQ(head.status, 0) << head.output;
  // The tool writes its own header from what it understood of ours.
  const HostRun save = RunShell(unu + " save -f nrrd -e raw -en little -i '" + folder.Path("out.nrrd") + "' -o '" +
                                folder.Path("copy.nrrd") + "'");
  ASSERT_EQ(save.status, 0) << save.output;
  const std::vector<uint8_t> copy = ReadFileBytes(folder.Path("copy.nrrd"));
  const std::string header = HeaderOf(copy);
  for (const char* field : {"type: unsigned short\n", "sizes: 8 4 2\n", "spacings: 0.5 1 2.5\n", "encoding: raw\n"})
    EXPECT_NE(header.find(field), std::string::npos) << field << header;
  const size_t count = volume.values.size();
  EXPECT_EQ(copy.size(), header.size() + 1 + 2 * count);
  // Both sides are read from files, so this compares the tool's reading with the host's writing
  // and leaves the accuracy of the transform to the round-trip test.
  EXPECT_EQ(TrailingValues(copy, count, false), TrailingValues(ReadFileBytes(folder.Path("out.nrrd")), count, false));
#endif
}

TEST(HostVolume, FilesTheHostCannotTakeAreNamedWithTheReason) {
  TempFolder folder;
  const std::string nrrd = folder.Path("v.nrrd");
  const std::string raw = folder.Path("v.raw");
  // 126 bytes, one sample short of the 128 that a 4 x 4 x 4 volume of 16-bit voxels takes.
  WriteFileBytes(raw, std::vector<uint8_t>(2 * 4 * 4 * 4 - 2, 0));
  const struct {
    std::vector<uint8_t> nrrdBytes;  // empty: the raw file
    std::vector<std::string> options;
    // Only the start of the message, without the program's name, so a case may stop before wording
    // that comes from a library, as after \"unreadable NRRD (\".
    std::string message;
  } cases[] = {
      {{}, {"--size", "4,4,4"}, raw + ": 126 bytes of data, but 4 x 4 x 4 16-bit voxels need 128"},
      {{}, {}, raw + ": not an NRRD file (give --size X,Y,Z for headerless raw data)"},
#if defined(_WIN32)
      // The Windows host's own reader takes raw 16-bit data only.
      {Bytes("NRRD0004\ntype: float\ndimension: 3\nsizes: 2 2 2\nencoding: raw\nendian: little\n\n"), {},
       nrrd + ": unsupported type 'float'"},
      {Bytes("NRRD0004\ntype: short\ndimension: 3\nsizes: 2 2 2\nencoding: gzip\nendian: little\n\n"), {},
       nrrd + ": unsupported encoding 'gzip' (only raw)"},
#else
    {Bytes("NRRD0004\ntype: long long\ndimension: 3\nsizes: 2 2 2\nencoding: raw\nendian: little\n\n"),
     {},
     nrrd + ": unsupported NRRD type long long int"},
    {Bytes("NRRD0004\ntype: short\ndimension: 5\nsizes: 2 2 2 2 2\nencoding: raw\nendian: little\n\n"),
     {},
     nrrd + ": a 5-dimensional NRRD (1-D to 4-D scalar data is read)"},
    {Bytes("NRRD0004\ntype: short\ndimension: 3\nsizes: 2 2 2\nencoding: raw\nendian: little\n\n\1\2"),
     {},
     nrrd + ": unreadable NRRD ("},
    {Bytes("NRRD0004\ntype: float\ndimension: 3\nsizes: 40000 2 2\nencoding: raw\nendian: little\n\n"),
     {},
     nrrd + ": field 'sizes': '40000' is not a whole number from 1 to 32767"},
#endif
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"volume", c.nrrdBytes.empty() ? raw : nrrd, "-o", folder.Path("out.nrrd")};
    // Each NRRD case overwrites the same file, so the path in the expected messages can be built
    // once.
    if (!c.nrrdBytes.empty()) WriteFileBytes(nrrd, c.nrrdBytes);
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const HostRun run = RunVexlar(arguments);
    EXPECT_EQ(run.status, 1) << c.message;
    // rfind with position 0 can match only at the start, which makes it a test for a prefix.
    EXPECT_EQ(run.output.rfind("vexlar: " + c.message, 0), 0u) << run.output;
    // The first newline is also the last character, so the refusal is exactly one line.
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
  }
  // A unit axis cannot come back through Lattice2Volume.
  WriteFileBytes(raw, std::vector<uint8_t>(2 * 4 * 4, 0));
  const HostRun run = RunVexlar({"volume", raw, "--size", "4,4,1", "-o", folder.Path("out")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(raw + ": sizes the transform cannot take (4 x 4 x 1 voxels: every axis needs 2"),
            std::string::npos)
      << run.output;
  // Neither the name as given nor the same name with .nrrd added may hold any bytes after a
  // refusal.
  EXPECT_TRUE(ReadFileBytes(folder.Path("out")).empty());
  EXPECT_TRUE(ReadFileBytes(folder.Path("out.nrrd")).empty());
}

}  // namespace
}  // namespace host_test
