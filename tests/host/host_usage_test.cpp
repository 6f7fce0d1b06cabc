// Help where users look for it, suggestions for misspelt words, and folders as inputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host_fixtures.h"
#include "host_process.h"

namespace host_test {
namespace {

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs each help page and looks for text that must be there and text that must not. The absent
// list is what catches one command's options leaking into another's page: --size belongs to volume
// and must not show under run, while --jobs must not show under volume.
TEST(HostHelp, EachCommandsHelpHoldsItsOwnOptionsAlone) {
  const struct {
    // The second word labels failures through arguments[1], so a new case needs at least two
    // words.
    std::vector<std::string> arguments;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {{"help", "run"},
       {"usage: vexlar [--library PATH] run IN... -o OUT", "--jobs N", "--pass FROM:TO", "--library", "vexlar run "},
       {"--size", "vexlar volume ", "commands:"}},
      {{"help", "volume"},
       {"usage: vexlar [--library PATH] volume IN -o OUT", "--size X,Y,Z", "--type", "--pass", "vexlar volume "},
       {"--jobs", "--ask", "vexlar run ", "commands:"}},
      {{"help", "demo"}, {"demo [-o DIR]", "--output"}, {"--pass", "--jobs"}},
      {{"help", "modules"}, {"usage: vexlar [--library PATH] modules\n", "--library"}, {"--output"}},
  };
  for (const auto& c : cases) {
    const HostRun run = RunVexlar(c.arguments);
    EXPECT_EQ(run.status, 0) << c.arguments[1];
    for (const std::string& part : c.present) EXPECT_TRUE(Holds(run.output, part)) << c.arguments[1] << ": " << part;
    for (const std::string& part : c.absent) EXPECT_FALSE(Holds(run.output, part)) << c.arguments[1] << ": " << part;
  }
  // COMMAND --help, wherever it comes after the command, is the same page.
  const std::string run = RunVexlar({"help", "run"}).output;
  EXPECT_EQ(RunVexlar({"run", "--help"}).output, run);
  // The help flag wins even at the end of an otherwise complete run command, so the output is the
  // page alone, with no word about a.bmp.
  EXPECT_EQ(RunVexlar({"run", "a.bmp", "-o", "b.bmp", "-h"}).output, run);
  EXPECT_EQ(RunVexlar({"volume", "--help"}).output, RunVexlar({"help", "volume"}).output);
  // A module's help is still the library's.
  EXPECT_TRUE(Holds(RunVexlar({"help", "Filter"}).output, "Simple radius filter"));
}

// A usage mistake ends with status 2 and one message. The cases cover a lost dash (-pass), a
// dropped letter (--pas), swapped letters (--lyaers, rnu), a word close to nothing, and a bad
// order inside a --shape value.
TEST(HostHelp, MisspeltWordsAreAnsweredWithTheNearestName) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"run", "a.bmp", "-o", "b.bmp", "-pass", "0:0.1"}, "vexlar: unknown option -pass (did you mean --pass?)\n"},
      {{"run", "a.bmp", "-o", "b.bmp", "-verbose"}, "vexlar: unknown option -verbose (did you mean --verbose?)\n"},
      {{"run", "a.bmp", "-o", "b.bmp", "--pas", "0:0.1"}, "vexlar: unknown option --pas (did you mean --pass?)\n"},
      {{"run", "a.bmp", "-o", "b.bmp", "--spectrum-clp", "99"},
       "vexlar: unknown option --spectrum-clp (did you mean --spectrum-clip?)\n"},
      {{"run", "a.bmp", "-o", "b.bmp", "--lyaers", "1"}, "vexlar: unknown option --lyaers (did you mean --layers?)\n"},
      {{"rnu", "a.bmp"}, "vexlar: unknown command 'rnu' (did you mean run?)\n"},
      // Nothing close: the pointer to the help.
      {{"run", "a.bmp", "-o", "b.bmp", "--frobnicate", "x"}, "vexlar: unknown option --frobnicate (see vexlar --help)\n"},
      {{"run", "a.bmp", "-o", "b.bmp", "--pass", "0:0.1", "--shape", "butterworth:30"},
       "vexlar: shape 'butterworth:30': the order '30' is not a whole number from 1 to 20\n"},
      {{"run", "a.bmp", "-o", "b.bmp", "--pass", "0:0.1", "--shape", "gaussian:3"},
       "vexlar: shape 'gaussian:3': only butterworth takes an order\n"},
  };
  for (const auto& c : cases) {
    const HostRun run = RunVexlar(c.arguments);
    EXPECT_EQ(run.status, 2) << c.message;
    // The whole output is compared, so an extra line of usage text or a second error would fail
    // here.
    EXPECT_EQ(run.output, c.message);
  }
}

TEST(HostRun, AFolderAsInputReadsItsPicturesInOrderAndSkipsTheRest) {
  TempFolder folder;
  const std::string in = folder.Path("in");
  std::filesystem::create_directories(in + "/sub");
  // The two pictures differ in size and in values, so results written under each other's names
  // would be noticed. Both formulas stay within a byte: the first reaches at most 20 * 5 + 3 =
  // 103, the second goes down to 200 - 36 - 2 = 162.
  TestPicture pictures[2] = {
      TestPicture::Grey(6, 4, [](int x, int y) { return static_cast<uint8_t>(20 * x + y); }),
      TestPicture::Grey(5, 3, [](int x, int y) { return static_cast<uint8_t>(200 - 9 * x - y); })};
  // b.bmp is written before a.bmp, so reading in order of creation would not give the expected
  // order by name.
  WriteBmp24(in + "/b.bmp", pictures[1]);
  WriteBmp24(in + "/a.bmp", pictures[0]);
  WriteFileBytes(in + "/notes.txt", {'h', 'i', '\n'});
  const HostRun run = RunVexlar({"run", in, "-o", folder.Path("out"), "-v"});
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* skipped : {"notes.txt", "sub"}) {
    // The path is joined by std::filesystem so that its separator is the platform's own, as the
    // note is expected to print it.
    const std::string note =
        "note: " + (std::filesystem::path(in) / skipped).string() + " is not a picture file; skipped";
    EXPECT_TRUE(Holds(run.output, note)) << run.output;
  }
  // Positions in the log stand for the order of work: the line for a.bmp has to start before the
  // one for b.bmp.
  EXPECT_LT(run.output.find("a.bmp ->"), run.output.find("b.bmp ->")) << run.output;
  for (int i = 0; i < 2; ++i) {
    TestPicture result;
    ASSERT_TRUE(ReadBmp24(folder.Path(i == 0 ? "out/a.bmp" : "out/b.bmp"), &result)) << i;
    EXPECT_EQ(LargestDifference(result, pictures[i]), 0) << i;  // no band: the input again
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path("out/notes.txt")));

  // A folder with nothing to read fails as a job; a folder is no volume, a usage mistake.
  const HostRun empty = RunVexlar({"run", in + "/sub", "-o", folder.Path("out2")});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.output, "vexlar: " + in + "/sub: no picture in this folder\n");
  const HostRun volume = RunVexlar({"volume", in, "-o", folder.Path("v.nrrd")});
  // Status 2 marks a mistake in the command line, status 1 above a job that was understood but
  // failed.
  EXPECT_EQ(volume.status, 2);
  EXPECT_TRUE(Holds(volume.output, in + ": a folder, not a volume")) << volume.output;
}

}  // namespace
}  // namespace host_test
