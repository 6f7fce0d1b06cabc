// The README's table of common mistakes, each run as a user would make it: the message
// word for word and the exit status, 2 for a command line that asks what the inputs
// cannot give, 1 for a file the host cannot read. Every message of that table must be
// one of these cases, so the table and the host cannot part.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host_fixtures.h"
#include "host_process.h"

namespace host_test {
namespace {

// The messages of the README's "Common mistakes" table, as they stand between backticks,
// with the exit status of the next column.
std::vector<std::pair<std::string, int>> ReadmeMistakes() {
  std::ifstream readme(BesideTests("README.md"));
  std::vector<std::pair<std::string, int>> mistakes;
  bool inTable = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("Common mistakes and what the host says", 0) == 0) inTable = true;
    else if (inTable && line.rfind("| ", 0) == 0 && line.find("| `vexlar: ") != std::string::npos) {
      const size_t start = line.find("`vexlar: ") + 1;
      const size_t end = line.find('`', start);
      const size_t status = line.find_first_of("0123456789", line.find('|', end));
      mistakes.emplace_back(line.substr(start, end - start), status == std::string::npos ? -1 : line[status] - '0');
    } else if (inTable && !mistakes.empty() && line.empty()) {
      break;
    }
  }
  return mistakes;
}

enum class Build { Both, Linux, Windows };

struct Mistake {
  Build build;
  std::vector<std::string> arguments;  // bare names are files in the test's folder
  int status;
  std::string message;  // as the README has it, with bare names
};

const Mistake kMistakes[] = {
    {Build::Windows,
     {"run", "in.png", "-o", "out.bmp"},
     1,
     "vexlar: in.png: PNG is read and written by the Linux build only; this build takes BMP, PGM and PPM"},
    {Build::Linux,
     {"run", "in.tif", "-o", "out.tif"},
     1,
     "vexlar: in.tif: unsupported TIFF compression 34712 (save it uncompressed, or with LZW, Deflate or PackBits)"},
    {Build::Linux,
     {"run", "in.png", "-o", "out.gif"},
     2,
     "vexlar: out.gif: unknown extension '.gif' (pictures are written as .bmp, .png, .tif, .tiff, .pgm, .ppm, .jpg or "
     ".jpeg)"},
    {Build::Linux,
     {"run", "notes.txt", "-o", "out.bmp"},
     1,
     "vexlar: notes.txt: not a picture the host reads (BMP, PNG, TIFF, PGM, PPM or JPEG)"},
    {Build::Linux,
     {"run", "anim.gif", "-o", "out.bmp"},
     1,
     "vexlar: anim.gif: a GIF picture, which the host does not read (it reads BMP, PNG, TIFF, PGM, PPM or JPEG)"},
    {Build::Linux,
     {"run", "deep.png", "-o", "out.bmp"},
     2,
     "vexlar: out.bmp: BMP holds u8 samples, not u16, the input's type (see --output-type)"},
    {Build::Linux,
     {"run", "alpha.png", "-o", "out.bmp"},
     2,
     "vexlar: out.bmp: BMP holds no alpha (write .png or .tif to keep it, or give --drop-alpha to leave it out)"},
    {Build::Linux,
     {"run", "float.tif", "-o", "out.png"},
     2,
     "vexlar: out.png: PNG holds u8 or u16 samples, not f32, the input's type (see --output-type)"},
    {Build::Windows,
     {"run", "notes.txt", "-o", "out.bmp"},
     1,
     "vexlar: notes.txt: not a picture the host reads (BMP, PGM or PPM)"},
    {Build::Linux,
     {"run", "in.png", "-o", "out.png", "--layers", "2,3"},
     2,
     "vexlar: in.png: layers 2,3 are not in this picture, which has layer 1 (grey) and no alpha"},
    {Build::Both,
     {"volume", "v.nrrd", "-o", "out.png"},
     2,
     "vexlar: out.png: an NRRD volume is written as .nrrd (attached header) or .nhdr (detached)"},
};

// The inputs the cases name. ImageMagick makes the pictures of the native build; the
// Windows build is given the first bytes of a PNG, which it refuses by them.
bool MakeInputs(const TempFolder& folder) {
  WriteFileBytes(folder.Path("notes.txt"), {'n', 'o', 't', 'e', 's', '\n'});
  WriteFileBytes(folder.Path("anim.gif"), {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
  const std::string nrrd = "NRRD0004\ntype: short\ndimension: 3\nsizes: 2 2 2\nencoding: raw\nendian: little\n\n";
  std::vector<uint8_t> volume(nrrd.begin(), nrrd.end());
  volume.resize(volume.size() + 16, 0);
  WriteFileBytes(folder.Path("v.nrrd"), volume);
#if defined(_WIN32)
  WriteFileBytes(folder.Path("in.png"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13});
  return true;
#else
  if (RunShell("command -v convert >/dev/null").status != 0) return false;
  const HostRun made = RunShell(
      "cd " + ShellQuoted(folder.path()) +
      " && convert -size 8x8 gradient: -depth 8 -type Grayscale in.png"
      " && convert -size 8x8 gradient: -depth 16 -type Grayscale deep.png"
      " && convert -size 8x8 'xc:rgba(10,20,30,0.5)' -depth 8 PNG32:alpha.png"
      " && convert -size 8x8 xc:gray -compress none TIFF:in.tif"
      // ImageMagick complains of a tag it leaves out of a float TIFF, and writes the file.
      " && { convert -size 8x8 gradient: -depth 32 -define quantum:format=floating-point float.tif 2>/dev/null;"
      " test -s float.tif; }");
  EXPECT_EQ(made.status, 0) << made.output;
  std::vector<uint8_t> tiff = ReadFileBytes(folder.Path("in.tif"));
  EXPECT_TRUE(SetTiffCompression(&tiff, 34712));  // JPEG 2000, which libtiff lacks
  WriteFileBytes(folder.Path("in.tif"), tiff);
  return made.status == 0;
#endif
}

// A name of the folder's: a word with a dot that is no option.
bool IsFileName(const std::string& word) { return word.find('.') != std::string::npos && word[0] != '-'; }

TEST(HostMistakes, EveryCommonMistakeGetsTheReadmesMessageAndStatus) {
  TempFolder folder;
  const bool pictures = MakeInputs(folder);
#if defined(_WIN32)
  const Build here = Build::Windows;
#else
  const Build here = Build::Linux;
#endif
  std::map<std::string, int> held;
  for (const Mistake& mistake : kMistakes) {
    held[mistake.message] = mistake.status;
    if (mistake.build != Build::Both && mistake.build != here) continue;
    if (!pictures && mistake.build == Build::Linux) continue;  // no ImageMagick
    std::vector<std::string> arguments;
    for (const std::string& word : mistake.arguments) arguments.push_back(IsFileName(word) ? folder.Path(word) : word);
    // The message names its file by the path the command line gave.
    std::string expected = mistake.message;
    const size_t name = expected.find(' ') + 1;
    const std::string file = expected.substr(name, expected.find(':', name) - name);
    expected.replace(name, file.size(), folder.Path(file));
    const HostRun run = RunVexlar(arguments);
    EXPECT_EQ(run.status, mistake.status) << mistake.message;
    EXPECT_EQ(run.output, expected + "\n");
  }
  const std::vector<std::pair<std::string, int>> readme = ReadmeMistakes();
  EXPECT_GE(readme.size(), 9u);
  for (const auto& row : readme) {
    ASSERT_EQ(held.count(row.first), 1u) << "not tested: " << row.first;
    EXPECT_EQ(held[row.first], row.second) << "the README's status of " << row.first;
  }
  if (!pictures) GTEST_SKIP() << "ImageMagick is not installed (scripts/install-deps.sh installs it)";
}

}  // namespace
}  // namespace host_test
