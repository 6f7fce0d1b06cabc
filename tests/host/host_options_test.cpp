// The host's own parsing, in process: bands in fractions mapped to the filter's slider
// units, option spellings, and the NRRD headers the volume reader takes or refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/option_table.h"
#include "cli/options.h"
#include "filtering/band_units.h"
#include "formats/volume_io.h"

namespace {

// Checks the option parser, the band conversions and the NRRD header reader by calling them
// directly, without starting the program. Tables of inputs go through each parser. Accepted ones
// are compared field by field, and refused ones must return false and fill in the error text. Two
// helpers build the inputs: Parse puts a program name before the words, and Header wraps fields in
// the magic line and the blank line that ends a header. One test also walks the option table
// itself, so that the words it offers and the words the parser takes cannot drift apart.
TEST(HostBand, FractionsMapToTheFiltersUnitsExactly) {
  // B >= 1 stands for (B - 1) / 1024; a band-stop stores its upper end first.
  const struct {
    cli::BandForm form;
    const char* text;
    // Expected units are the fraction times 1024, plus 1, rounded to nearest: 0.2 gives 204.8 + 1
    // = 205.8, so 206, where truncation would give 205. An omitted end becomes 1 (frequency zero)
    // below or kMaxBandUnits above. The Units form passes its numbers through unchanged, 0 and -1
    // included.
    int32_t low, high;
  } cases[] = {
      {cli::BandForm::Pass, "0:0.25", 1, 257},
      {cli::BandForm::Pass, "0.5:1", 513, 1025},
      {cli::BandForm::Pass, "0.1:", 103, cli::kMaxBandUnits},
      {cli::BandForm::Pass, ":0.0009765625", 1, 2},
      {cli::BandForm::Stop, "0.1:0.3", 308, 103},
      {cli::BandForm::Stop, ":0.2", 206, 1},
      {cli::BandForm::Units, "0:444", 0, 444},
      {cli::BandForm::Units, "-1:256", -1, 256},
      {cli::BandForm::Units, "1449:513", 1449, 513},
  };
  for (const auto& c : cases) {
    cli::Band band;
    std::string error;
    ASSERT_TRUE(cli::ParseBand(c.text, c.form, &band, &error)) << c.text << ": " << error;
    EXPECT_EQ(band.low, c.low) << c.text;
    EXPECT_EQ(band.high, c.high) << c.text;
  }
  // Every unit value is the image of its own fraction.
  for (int32_t units = 1; units <= cli::kMaxBandUnits; ++units)
    ASSERT_EQ(cli::FractionToUnits(cli::UnitsToFraction(units)), units);
  // low above high marks a stop band, and the ends print in rising order: (103 - 1) / 1024 =
  // 0.0996094 and (308 - 1) / 1024 = 0.299805. A low of 0 is no fraction at all and prints as
  // none.
  EXPECT_EQ(cli::DescribeBand({308, 103}), "stop 0.0996094:0.299805");
  EXPECT_EQ(cli::DescribeBand({0, 257}), "pass none:0.25");
}

TEST(HostBand, MalformedBandsAreRefused) {
  const struct {
    cli::BandForm form;
    // 0.1:0.10004 rises as written, yet both ends round to 103 units, so nothing would be left to
    // stop. The Units form needs both ends, as whole numbers within range.
    const char* text;
  } cases[] = {
      {cli::BandForm::Pass, "0.1"},    {cli::BandForm::Pass, "0:1:2"},   {cli::BandForm::Pass, "-0.1:0.2"},
      {cli::BandForm::Pass, "a:0.2"},  {cli::BandForm::Pass, "0:nan"},   {cli::BandForm::Stop, "0.3:0.1"},
      {cli::BandForm::Stop, "0.1:0.10004"}, {cli::BandForm::Units, ":5"}, {cli::BandForm::Units, "1:1921"},
      {cli::BandForm::Units, "1.5:9"},
  };
  for (const auto& c : cases) {
    cli::Band band;
    std::string error;
    EXPECT_FALSE(cli::ParseBand(c.text, c.form, &band, &error)) << c.text;
    EXPECT_FALSE(error.empty()) << c.text;
  }
}

cli::Options Parse(std::vector<const char*> words) {
  words.insert(words.begin(), "vexlar");
  cli::Options options;
  std::string error;
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  // After a failed parse the caller still gets the options as they stand.
  EXPECT_TRUE(cli::ParseOptions(static_cast<int>(words.size()), words.data(), &options, &error)) << error;
  return options;
}

TEST(HostOptions, AttachedValuesShortFormsAndDefaults) {
  cli::Options o = Parse({"run", "a.bmp", "b.bmp", "-oout", "-j3", "--pass=0:0.25", "-t", "fht", "--layers", "1,3"});
  EXPECT_EQ(o.command, cli::Command::Run);
  EXPECT_EQ(o.operands, (std::vector<std::string>{"a.bmp", "b.bmp"}));
  EXPECT_EQ(o.output, "out");
  EXPECT_EQ(o.jobs, 3);
  EXPECT_TRUE(o.filtering.hasBand);
  EXPECT_EQ(cli::FilterUnits(o.filtering.band, o.kind).high, 257);
  EXPECT_EQ(o.kind, 4);
  // Layers count from 1 and each sets one bit: 1 and 3 give 1 + 4 = 5. Without --layers the mask
  // is 15, the first four layers.
  EXPECT_EQ(o.layerMask, 5u);

  o = Parse({"--library", "lib.so", "volume", "v.raw", "-o", "w.raw", "--size", "4,5,6", "--type", "ushort"});
  EXPECT_EQ(o.library, "lib.so");
  EXPECT_TRUE(o.hasRawSize);
  EXPECT_EQ(o.rawSizes[2], 6);
  EXPECT_EQ(o.rawType, cli::VoxelType::Unsigned16);
  EXPECT_FALSE(o.filtering.hasBand);
  EXPECT_EQ(o.kind, 0);
  EXPECT_EQ(o.layerMask, 15u);

  EXPECT_EQ(Parse({"help"}).command, cli::Command::Usage);
  EXPECT_EQ(Parse({"demo"}).output, "");
}

// The words the completion offers for an option are words the option takes, under at
// least one of its commands.
TEST(HostOptions, EveryChoiceTheTableOffersIsTaken) {
  // Each base is a complete command line to which one option and one word are added. A Choice row
  // that belongs to neither run nor volume would match no base and fail, so such a row needs a
  // base of its own.
  const std::vector<std::pair<unsigned, std::vector<std::string>>> bases = {
      {cli::kForRun, {"vexlar", "run", "a.bmp", "-o", "b.bmp", "--pass", "0:0.1"}},
      {cli::kForVolume, {"vexlar", "volume", "v.raw", "-o", "w.raw", "--size", "2,2,2", "--pass", "0:0.1"}},
  };
  for (const cli::OptionRow& row : cli::OptionRows()) {
    if (row.kind != cli::ValueKind::Choice) continue;
    ASSERT_NE(row.words, nullptr) << row.longName;
    std::istringstream words(row.words);
    for (std::string word; words >> word;) {
      bool taken = false;
      std::string errors;
      for (const auto& base : bases) {
        if ((row.commands & base.first) == 0) continue;
        std::vector<std::string> line = base.second;
        line.push_back(row.longName);
        line.push_back(word);
        // argv points into the strings of line, so line must not change once this is filled.
        std::vector<const char*> argv;
        for (const std::string& part : line) argv.push_back(part.c_str());
        cli::Options options;
        std::string error;
        // One command that takes the word is enough. The errors of the others are kept only for
        // the failure message.
        taken = taken || cli::ParseOptions(static_cast<int>(argv.size()), argv.data(), &options, &error);
        errors += error + "; ";
      }
      EXPECT_TRUE(taken) << row.longName << " " << word << ": " << errors;
    }
  }
}

// The fields must end in a newline of their own: the one added here then makes the blank line that
// closes the header.
std::string Header(const std::string& fields) { return "NRRD0004\n" + fields + "\nDATA"; }

TEST(HostNrrd, HeadersThatShapeTheDataAreRead) {
  cli::NrrdHeader header;
  std::string error;
  const std::string text = Header(
      "# comment\ntype: unsigned short\ndimension: 3\nsizes: 4 5 6\nencoding: raw\nendian: big\n"
      "space directions: (0,0,2.5) (3,4,0) (1,0,0)\nkey:=value\ncontent: head CT\n");
  ASSERT_TRUE(cli::ParseNrrdHeader(text, &header, &error)) << error;
  EXPECT_EQ(header.type, cli::VoxelType::Unsigned16);
  EXPECT_TRUE(header.bigEndian);
  EXPECT_EQ(header.sizes[1], 5);
  // Each spacing is the length of its direction vector: (3,4,0) gives 5.
  EXPECT_DOUBLE_EQ(header.spacings[0], 2.5);
  EXPECT_DOUBLE_EQ(header.spacings[1], 5.0);
  EXPECT_EQ(header.content, "head CT");
  EXPECT_EQ(text.substr(header.dataOffset), "DATA");

  ASSERT_TRUE(cli::ParseNrrdHeader(
      Header("type: short\ndimension: 3\nsizes: 2 2 2\nencoding: raw\nendian: little\nspacings: 1 nan 0.5\n"),
      &header, &error))
      << error;
  // The header is reused and held 5.0 here, so the NaN must come from the second parse.
  EXPECT_TRUE(std::isnan(header.spacings[1]));
}

TEST(HostNrrd, HeadersOutsideWhatTheReaderTakesAreRefusedWithTheReason) {
  const std::string base = "dimension: 3\nsizes: 2 2 2\nendian: little\n";
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"P5\n2 2\n", "not an NRRD file"},
      {Header("type: short\nencoding: gzip\n" + base), "unsupported encoding 'gzip' (only raw)"},
      {Header("type: float\nencoding: raw\n" + base), "unsupported type 'float'"},
      {Header("type: short\nencoding: raw\ndimension: 2\nsizes: 2 2\nendian: little\n"), "dimension 2"},
      {Header("type: short\nencoding: raw\ndimension: 3\nsizes: 2 0 2\n"), "size '0' is not a whole number"},
      {Header("type: short\nencoding: raw\ndimension: 3\nsizes: 2 2 2\n"), "no 'endian' field"},
      {Header("type: short\nencoding: raw\n" + base + "data file: v.raw\n"), "detached data"},
      {Header("type: short\nencoding: raw\n" + base + "byte skip: 4\n"), "unsupported byte skip 4"},
      {Header("type: short\nencoding: raw\n" + base + "type: short\n"), "field 'type' appears twice"},
      {Header("encoding: raw\n" + base), "no 'type' field"},
      {Header("type: short\nencoding: raw\n" + base + "spacings: 1 -1 1\n"), "spacing '-1' is not a positive"},
      {"NRRD0004\ntype: short\n", "the header has no end"},
      {Header("type:short\n"), "lacks the blank after its colon"},
  };
  for (const auto& c : cases) {
    cli::NrrdHeader header;
    std::string error;
    EXPECT_FALSE(cli::ParseNrrdHeader(c.text, &header, &error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
