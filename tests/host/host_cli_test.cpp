// The host's listing, help and usage, and every failure it reports: one line naming the
// file and the stage, and the exit status (1 for a file or module, 2 for the command line).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixtures.h"
#include "host_process.h"
#include "support/expected_registry.h"

namespace host_test {
namespace {

// Maps a module's numeric kind to the word the listing prints in brackets: 1 gives "source", 2
// gives "process", and every other number falls through to "sink". A new kind in the expected
// table would therefore be looked for as a sink until it gets its own branch here.
const char* KindWord(int kind) { return kind == 1 ? "source" : kind == 2 ? "process" : "sink"; }

// Path of the library that the tests pass to --library to make modules fail on purpose. It is
// looked for beside the test programs, so it must be built into that folder, with the extension of
// the platform.
std::string RefusingLibrary() {
#if defined(_WIN32)
  return BesideTests("refusing.dll");
#else
  return BesideTests("refusing.so");
#endif
}

// Exactly one line of output, which contains `part`.
void ExpectOneLine(const HostRun& run, const std::string& part) {
  // Searched for anywhere in the output, so callers can leave out the "vexlar: " in front or a
  // reason at the end that differs between systems.
  EXPECT_NE(run.output.find(part), std::string::npos) << run.output;
  // Must come before the newline check: on empty output find gives npos and size() - 1 wraps round
  // to the same value, so the comparison below would pass. The ASSERT leaves this helper alone;
  // the calling test goes on.
  ASSERT_FALSE(run.output.empty());
  // The first newline has to be the last character: "abc\n" has size 4 and its newline at 3. A
  // second line puts the first newline earlier, and a missing final newline gives npos, so both
  // fail.
  EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
}

// Builds the expected text of each module from the table in expected_registry.h and looks for it
// in one listing, so a changed name, description or port has to be changed in that table too.
TEST(HostListing, ModulesPrintsKindNameDescriptionAndPortsOfAllSeven) {
  const HostRun run = RunVexlar({"modules"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("7 modules in "), std::string::npos) << run.output;
  for (const ExpectedModule& module : kExpectedModules) {
    // The heading as the listing prints it, for example: LatticeLoader (source): "Lattice Loader
    // (BMP)".
    const std::string head = std::string(module.name) + " (" + KindWord(module.kind) + "): \"" + module.description + "\"";
    EXPECT_NE(run.output.find(head), std::string::npos) << head;
    for (const ExpectedPort* port : {&module.input, &module.output}) {
      // A typeId of 0 stands for a port the module does not have. There is no number or text to
      // look for then; the checks after the loop cover how such a port is printed.
      if (port->typeId == 0) continue;
      EXPECT_NE(run.output.find("(" + std::to_string(port->typeId) + ") \"" + port->text + "\""), std::string::npos)
          << module.name;
    }
  }
  // The two sources of ports that do not exist.
  EXPECT_NE(run.output.find("LatticeLoader (source): \"Lattice Loader (BMP)\"\n    input  none\n"), std::string::npos);
  // With the next module's name in the searched text, this also fixes the order: LatticeSaver
  // comes straight after a module whose output is a lattice, with no further line between them.
  EXPECT_NE(run.output.find("output lattice   (4) \"Lattice data\"\nLatticeSaver"), std::string::npos);
}

// Names are given in mixed, lower and upper case, and each has to find the module's own text.
TEST(HostListing, HelpPrintsTheModulesTextWhateverTheCaseOfItsName) {
  const struct {
    const char* name;
    const char* firstLine;
  } cases[] = {
      {"ForwardTransform", "Computes fast discrete transforms.\nThe input is LATTICE.\n"},
      {"inversetransform", "Computes fast inverse discrete transforms.\n"},
      {"FILTER", "Simple radius filter of frequency data (FFT,FHT,DCT).\n"},
      {"LatticeLoader", "Load LATTICE data. (only BMP pictures for now, use Voxel_Source for volume data)\n"},
      {"LatticeSaver", "Save LATTICE data. (only to BMP for now)\n"},
      {"Volume2Lattice", "Converts VOLUME data to LATTICE data.\n"},
      {"Lattice2Volume", "Converts LATTICE data to VOLUME data.\n"},
  };
  for (const auto& c : cases) {
    const HostRun run = RunVexlar({"help", c.name});
    EXPECT_EQ(run.status, 0) << c.name;
    // rfind with position 0 tries the start of the output and nowhere else, so 0 means that the
    // help begins with this text, with no heading or message before it.
    EXPECT_EQ(run.output.rfind(c.firstLine, 0), 0u) << run.output;
    // The leading newline makes "Vexlar" start a line of its own. The text is open at its end, so
    // whatever follows "1.2" does not matter.
    EXPECT_NE(run.output.find("\nVexlar\nversion 1.2"), std::string::npos) << c.name;
  }
}

TEST(HostListing, HelpDocumentsEveryOptionAndCommand) {
  const HostRun run = RunVexlar({"--help"});
  ASSERT_EQ(run.status, 0);
  for (const char* word : {"modules", "help MODULE", "run IN...", "volume IN", "demo", "setup MODULE", "--output",
                           "--transform", "fft-complex", "dct8", "fht", "--layers", "--pass", "--stop", "--band",
                           "--spectrum", "--input-spectrum", "--spectrum-style", "--verbose", "--jobs", "--ask",
                           "--size", "--type", "--library", "exit status"})
    EXPECT_NE(run.output.find(word), std::string::npos) << word;
  // No command at all: the same text, as a usage error.
  const HostRun bare = RunVexlar({});
  // The same text with another status: a script that calls the program without a command gets 2,
  // while --help gives 0.
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(bare.output, run.output);
}

TEST(HostListing, VersionAndTheSpellingsOfOptionsAndFiles) {
  HostRun run = RunVexlar({"--version"});
  EXPECT_EQ(run.status, 0);
  // Compared whole, so that the version stays one line with nothing around it.
  EXPECT_EQ(run.output, "vexlar 1.2\n");
  // --output=FILE, and "--" before a file whose name starts with a dash.
  TempFolder folder;
  // A name that would be read as an option if it stood first in an argument without the "--"
  // before it.
  WriteBmp24(folder.Path("-in.bmp"), TestPicture(4, 4));
#if defined(_WIN32)
  // The full path starts with the folder and not with a dash, so this branch checks that "--" and
  // --output= are accepted. The other branch changes into the folder first, which makes the
  // argument itself start with the dash.
  run = RunVexlar({"run", "--output=" + folder.Path("a.bmp"), "--", folder.Path("-in.bmp")});
#else
  run = RunShell("cd " + ShellQuoted(folder.path()) + " && " +
                 VexlarCommand({"run", "--output=a.bmp", "--", "-in.bmp"}));
#endif
  EXPECT_EQ(run.status, 0) << run.output;
  TestPicture result;
  // Status 0 alone would not show where the result went; reading a.bmp back shows that the value
  // after --output= was used.
  EXPECT_TRUE(ReadBmp24(folder.Path("a.bmp"), &result));
}

// The test creates none of the files it names. A missing input gives status 1, so the 2 expected
// here also shows that the command line is judged before any input is opened.
TEST(HostErrors, CommandLineMistakesAreOneLineWithStatusTwo) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"run", "a.bmp", "-o", "b.bmp", "--colour"}, "unknown option --colour"},
      {{"run", "a.bmp"}, "run needs -o OUTPUT"},
      {{"run", "-o", "b.bmp"}, "run needs an input file"},
      {{"run", "a.bmp", "-o"}, "option -o needs a value"},
      {{"run", "a.bmp", "-o", "b.bmp", "-t", "wavelet"}, "unknown transform 'wavelet'"},
      {{"run", "a.bmp", "-o", "b.bmp", "--layers", "0,5"}, "layers '0,5' are not a list"},
      {{"run", "a.bmp", "-o", "b.bmp", "--pass", "0.3:0.1"}, "pass band '0.3:0.1' ends before it starts"},
      {{"run", "a.bmp", "-o", "b.bmp", "--stop", "0.2:0.2"}, "stop band '0.2:0.2' is empty"},
      {{"run", "a.bmp", "-o", "b.bmp", "--pass", "0:2.5"}, "band fraction '2.5' is not a number from 0 to"},
      {{"run", "a.bmp", "-o", "b.bmp", "--band", "1:x"}, "band '1:x' needs two integers"},
      {{"run", "a.bmp", "-o", "b.bmp", "--pass", "0:0.1", "--stop", "0.2:0.3"}, "give only one of"},
      {{"run", "a.bmp", "-o", "b.bmp", "-j", "0"}, "jobs '0' is not a count"},
      {{"run", "a.bmp", "-o", "b.png", "--png-level", "10"}, "PNG level '10' is not a level from 0 to 9"},
      {{"run", "a.bmp", "-o", "b.jpg", "--quality", "0"}, "quality '0' is not a whole number from 1 to 100"},
      {{"run", "a.bmp", "-o", "b.jpg", "--quality", "101"}, "quality '101' is not a whole number from 1 to 100"},
      {{"run", "a.bmp", "-o", "b.jpg", "--quality", "9x"}, "quality '9x' is not a whole number from 1 to 100"},
      {{"volume", "v.raw", "-o", "w.raw", "--drop-alpha"}, "option --drop-alpha is for run, not volume"},
      {{"run", "a.bmp", "-o", "a.bmp"}, "a.bmp: a result would overwrite the input a.bmp"},
      {{"run", "a.bmp", "-o", "b.bmp", "--spectrum", "./b.bmp"}, "./b.bmp: two results would be written to this file"},
      {{"run", "a.bmp", "b.bmp", "-o", "-"}, "the results of several inputs cannot all go to standard output"},
      {{"run", "-", "-", "-o", "out"}, "standard input (-) can be read only once"},
      {{"run", "a.bmp", "-o", "b.bmp", "--format", "gif"}, "unknown format 'gif' for run (see vexlar --help)"},
      {{"volume", "v.raw", "-o", "w.raw", "--size", "2,2,2", "--layers", "2"},
       "a volume's voxels are layer 1, which --layers 2 leaves out"},
      {{"help", "Nope"}, "no module named 'Nope'"},
      {{"run", "a.bmp", "-o", "b.bmp", "--size", "2,2,2"}, "option --size is for volume, not run"},
      {{"volume", "v.raw", "-o", "w.raw", "-j", "2"}, "option --jobs is for run, not volume"},
      {{"volume", "v.raw", "-o", "w.raw", "--size", "2,2"}, "size '2,2' is not X,Y,Z"},
      {{"volume", "v.raw", "-o", "w.raw", "--type", "ushort"}, "--type is for raw input"},
      {{"volume", "a", "b", "-o", "w"}, "volume takes one input file"},
      {{"help", "Filter", "Saver"}, "help takes one module name"},
      {{"demo", "extra"}, "demo takes no file or name"},
      {{"setup"}, "setup takes one module name"},
      // The Filter dialog answers a hard band, which would apply on top of the host's gain.
      {{"run", "a.bmp", "-o", "b.bmp", "--ask", "--pass", "0:0.1", "--shape", "gaussian"},
       "--ask takes the Filter dialog's hard band: give no smooth --shape, --stripes or --notch with it"},
      {{"run", "a.bmp", "-o", "b.bmp", "--ask", "--stripes", "horizontal"},
       "--ask takes the Filter dialog's hard band: give no smooth --shape, --stripes or --notch with it"},
      {{"run", "a.bmp", "-o", "b.bmp", "--notch", "0.1,0:0.02", "--ask"},
       "--ask takes the Filter dialog's hard band: give no smooth --shape, --stripes or --notch with it"},
  };
  for (const auto& c : cases) {
    const HostRun run = RunVexlar(c.arguments);
    EXPECT_EQ(run.status, 2) << c.message;
    // The message has to follow the program's name directly. Several of the expected texts stop
    // early, so the rest of the line may be reworded without touching the table.
    ExpectOneLine(run, std::string("vexlar: ") + c.message);
  }
}

TEST(HostErrors, UnloadableLibrary) {
  TempFolder folder;
  // The option stands before the command here. The library is needed even to list modules, so its
  // absence ends the run with 1, the status for a file and not for the command line.
  const HostRun run = RunVexlar({"--library", folder.Path("missing-library"), "modules"});
  EXPECT_EQ(run.status, 1);
  ExpectOneLine(run, "cannot load the library " + folder.Path("missing-library"));
}

// What the host reports when the library answers null: the file and the module.
TEST(HostErrors, AModuleThatRefusesIsNamedWithTheFile) {
  TempFolder folder;
  const std::string picture = folder.Path("in.bmp");
  // A sound picture, so that the refusal comes from the module and not from the host's own checks.
  // Its 4 x 4 pixels of 3 bytes make the 48 bytes named in the message below.
  WriteBmp24(picture, TestPicture(4, 4));
  HostRun run = RunVexlar({"--library", RefusingLibrary(), "run", picture, "-o", folder.Path("out.bmp")});
  EXPECT_EQ(run.status, 1);
  // The host had checked the bitmap, so what the loader refused it for is most likely memory.
  ExpectOneLine(run, picture +
                         ": LatticeLoader refused its input, which the host had checked: it most likely ran "
                         "out of memory (the step needs about 48 bytes)");

  const std::string volume = folder.Path("in.raw");
  // Two bytes for each of the 4 x 4 x 4 voxels, 128 in all, which match --size, so that the run
  // gets as far as Volume2Lattice.
  WriteFileBytes(volume, std::vector<uint8_t>(2 * 4 * 4 * 4, 0));
  run = RunVexlar({"--library", RefusingLibrary(), "volume", volume, "--size", "4,4,4", "-o", folder.Path("o.raw")});
  EXPECT_EQ(run.status, 1);
  ExpectOneLine(run, volume + ": Volume2Lattice refused its input");

  run = RunVexlar({"--library", RefusingLibrary(), "modules"});
  EXPECT_EQ(run.status, 1);
  // No input is involved in a listing, so the message names the library call that failed in place
  // of a file and module.
  ExpectOneLine(run, "Get_Modules returned no descriptor");
  // The refused picture run must leave no result behind, not even the start of one.
  EXPECT_TRUE(ReadFileBytes(folder.Path("out.bmp")).empty());
}

#if defined(_WIN32)
// The expected answer to junk.jpg depends on the build: this one refuses the format itself,
// whatever the file holds.
constexpr char kJpegRefusal[] = "JPEG is read and written by the Linux build only; this build takes BMP, PGM and PPM";
#else
// Stops at the bracket, because the reason inside it is not fixed by the test.
constexpr char kJpegRefusal[] = "unreadable JPEG (";
#endif

// Bitmaps the loader cannot take, told apart before it runs; other files by what they are.
TEST(HostErrors, InputPicturesThatCannotBeReadNameTheFileAndTheReason) {
  TempFolder folder;
  // Makes a header with the given variant and `dataBytes` zeros after its 54 bytes; a palette has
  // to come out of that count. One byte is patched for the depth and one for the compression, so
  // both values must stay below 256.
  auto bitmap = [](int32_t width, int32_t height, int bits, uint32_t compression, size_t dataBytes) {
    std::vector<uint8_t> bytes = Bmp24Header(width, height);
    bytes[28] = static_cast<uint8_t>(bits);
    bytes[30] = static_cast<uint8_t>(compression);
    bytes.resize(bytes.size() + dataBytes, 0);
    return bytes;
  };
  // The sizes sit just at the limits. rows.bmp needs 54 + 4 rows of 12 bytes = 102 and has 54 + 47
  // = 101. palette.bmp needs 54 + 256 x 4 = 1078 and has 1054. wide.bmp has all its 60000 bytes of
  // pixels, so nothing but its width can be refused.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"text.bmp", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a picture the host reads (BMP, "},
      {"empty.bmp", {}, "not a picture the host reads"},
      // Files of other kinds are named as what they are.
      {"anim.gif",
       {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0},
       "a GIF picture, which the host does not read (it reads BMP, "},
      {"mask.pbm", {'P', '4', '\n', '8', ' ', '1', '\n', 0}, "a PBM bitmap (P4), which the host does not read"},
      {"junk.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 'x'}, kJpegRefusal},
      {"short.bmp", {'B', 'M', 0, 0}, "truncated bitmap (file of 4 bytes is shorter than the 54-byte headers)"},
      {"sixteen.bmp", bitmap(4, 4, 16, 2, 32), "unsupported bitmap variant (compression 2 with 16 bits)"},
      {"twelve.bmp", bitmap(4, 4, 12, 0, 32), "unsupported bitmap variant (12 bits per pixel)"},
      {"rle24.bmp", bitmap(4, 4, 24, 1, 48), "unsupported bitmap variant (compression 1 with 24 bits)"},
      {"rows.bmp", bitmap(4, 4, 24, 0, 47), "truncated bitmap (the pixel rows need 102 bytes, the file has 101)"},
      {"palette.bmp", bitmap(4, 4, 8, 0, 1000), "truncated bitmap (the palette needs 1078 bytes"},
      {"wide.bmp", bitmap(20000, 1, 24, 0, 60000),
       "sizes the transform cannot take (20000 x 1 pixels: fft pads 20000 to 32768"},
  };
  // The files stay in the folder after their own run: the folder run and the dct8 run further down
  // use them again.
  for (const auto& c : cases) {
    const std::string path = folder.Path(c.name);
    WriteFileBytes(path, c.bytes);
    const HostRun run = RunVexlar({"run", path, "-o", folder.Path("out.bmp")});
    EXPECT_EQ(run.status, 1) << c.name;
    ExpectOneLine(run, "vexlar: " + path + ": " + c.message);
  }
  // A file that does not exist counts as a failed file, status 1. The expected text ends at the
  // bracket, since the system's own reason follows.
  HostRun run = RunVexlar({"run", folder.Path("absent.bmp"), "-o", folder.Path("out.bmp")});
  EXPECT_EQ(run.status, 1);
  ExpectOneLine(run, folder.Path("absent.bmp") + ": cannot open (");
  // A folder is read picture by picture, each failing with its own line (into bitmaps, which
  // every build writes).
  run = RunVexlar({"run", folder.path(), "-o", folder.Path("out"), "--format", "bmp"});
  EXPECT_EQ(run.status, 1);
  // Several files fail in this run, so the output has many lines and ExpectOneLine does not apply;
  // one known line stands for the rest.
  EXPECT_NE(run.output.find(folder.Path("text.bmp") + ": not a picture the host reads"), std::string::npos)
      << run.output;
  // The block DCT pads to multiples of 8 only: the same width is no size problem there.
  run = RunVexlar({"run", folder.Path("wide.bmp"), "-o", folder.Path("out.bmp"), "-t", "dct8"});
  // 20000 is 2500 x 8, so the width needs no padding at all. The check is for the absence of the
  // size message and leaves the rest of the outcome open.
  EXPECT_EQ(run.output.find("sizes the transform cannot take"), std::string::npos) << run.output;
}

// Pixel data that ends early: a palette picture is read as far as it goes with a warning,
// a 24-bit one is refused (the loader's rule), each in one line naming the file.
TEST(HostErrors, TruncatedPixelDataIsToldForEveryDepth) {
  TempFolder folder;
  std::vector<uint8_t> palette = Bmp24Header(16, 16);
  // Bytes 10 and 11 hold the offset of the pixels, low byte first: 0x0436 is 1078, the 54 bytes of
  // headers and 256 entries of 4 bytes.
  palette[10] = 0x36;  // pixels after the 256-entry palette: 1078
  palette[11] = 0x04;
  palette[28] = 8;
  // The fill covers the palette as well, so the palette is complete and the pixels alone are
  // short: 100 bytes are six rows of 16 and a part of the seventh.
  palette.resize(1078 + 100, 0x40);  // 100 of the 256 pixel bytes
  WriteFileBytes(folder.Path("short8.bmp"), palette);
  HostRun run = RunVexlar({"run", folder.Path("short8.bmp"), "-o", folder.Path("out8.bmp")});
  // Success, although a line is printed: the message is a warning here, and scripts that look at
  // the status go on.
  EXPECT_EQ(run.status, 0);
  ExpectOneLine(run, folder.Path("short8.bmp") + ": truncated bitmap (the pixel data ends early");
  std::vector<uint8_t> colour = Bmp24Header(16, 16);
  // 100 of the 16 x 16 x 3 = 768 bytes. The same shortage as above, but at this depth it is an
  // error and not a warning.
  colour.resize(54 + 100, 0x40);
  WriteFileBytes(folder.Path("short24.bmp"), colour);
  run = RunVexlar({"run", folder.Path("short24.bmp"), "-o", folder.Path("out24.bmp")});
  EXPECT_EQ(run.status, 1);
  ExpectOneLine(run, folder.Path("short24.bmp") + ": truncated bitmap (the pixel rows need");
}

TEST(HostErrors, SeveralInputsReportEachFailureAndCountThem) {
  TempFolder folder;
  WriteFileBytes(folder.Path("bad1.bmp"), {'x'});
  WriteFileBytes(folder.Path("bad2.bmp"), {'y'});
  const HostRun run =
      RunVexlar({"run", folder.Path("bad1.bmp"), folder.Path("bad2.bmp"), "-o", folder.Path("out"), "-j", "2"});
  EXPECT_EQ(run.status, 1);
  // With two jobs either file may fail first, so each line is searched for by itself and no order
  // is expected.
  EXPECT_NE(run.output.find(folder.Path("bad1.bmp") + ": not a picture"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(folder.Path("bad2.bmp") + ": not a picture"), std::string::npos) << run.output;
  // The total comes on a line of its own after the program's name, and counts failed files against
  // all inputs given.
  EXPECT_NE(run.output.find("vexlar: 2 of 2 files failed\n"), std::string::npos) << run.output;
}

// Results that would land on one file, or on an input, are refused before anything is
// read or any output folder is made.
TEST(HostErrors, ResultsThatWouldCollideAreRefusedBeforeAnyFolderIsMade) {
  TempFolder folder;
  const std::string out = folder.Path("out");
  // One input given twice: both results would be called a.bmp in the output folder. Neither input
  // exists, yet the status is 2, so the plan is refused before the files are looked at.
  const HostRun same = RunVexlar({"run", folder.Path("a.bmp"), folder.Path("a.bmp"), "-o", out});
  EXPECT_EQ(same.status, 2);
  ExpectOneLine(same, "a.bmp: two results would be written to this file");
  const HostRun input = RunVexlar(
      {"run", folder.Path("a.bmp"), folder.Path("b.bmp"), "-o", folder.path(), "--spectrum", folder.Path("spectra")});
  EXPECT_EQ(input.status, 2);
  ExpectOneLine(input, "a.bmp: a result would overwrite the input " + folder.Path("a.bmp"));
  // Neither the output folder nor the one for the spectra may appear. The message calls front() on
  // the list, which is evaluated when the check fails and so never on an empty list.
  EXPECT_TRUE(folder.FileNames().empty()) << "a refused plan made " << folder.FileNames().front();
}

TEST(HostErrors, DialogCommandsOutsideWindowsSayWhy) {
#if defined(_WIN32)
  GTEST_SKIP() << "the Windows build shows the dialogs";
#else
  // Filter is a real module, so the refusal is about the platform and not about the name.
  HostRun run = RunVexlar({"setup", "Filter"});
  EXPECT_EQ(run.status, 2);
  ExpectOneLine(run, "only the Windows build has");
  // The refusal must come before the input is opened: a.bmp is not created here, and a missing
  // file would give status 1.
  run = RunVexlar({"run", "a.bmp", "-o", "b.bmp", "--ask"});
  EXPECT_EQ(run.status, 2);
  ExpectOneLine(run, "--ask shows the modules' dialogs, which only the Windows build has");
#endif
}

}  // namespace
}  // namespace host_test
