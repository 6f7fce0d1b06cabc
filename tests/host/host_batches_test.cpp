// Batches cut into shards, input lists, resumed runs and the per-job report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <set>

#include "host/host_fixtures.h"
#include "host/host_process.h"
#include "pipeline/batch_selection.h"

namespace host_test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps "\r\n" and NUL bytes exactly as given. The temporary stream closes at the end
// of the statement, so the file is complete before a run reads it.
void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Every input falls in exactly one shard, the shards run in order (contiguous parts),
// and no shard holds much more than its share of the bytes.
TEST(BatchShards, EveryInputInExactlyOneContiguousBalancedPart) {
  const std::vector<std::vector<uint64_t>> batches = {
      {}, {0}, {5}, {0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}, {100, 1, 1, 1, 100}, {7, 3, 9, 1, 4, 4, 8, 2, 6, 5}};
  for (const auto& sizes : batches) {
    for (int count : {1, 2, 3, 4, 8, 13}) {
      const std::vector<int> shards = cli::ShardOfEachInput(sizes, count);
      ASSERT_EQ(shards.size(), sizes.size());
      EXPECT_TRUE(std::is_sorted(shards.begin(), shards.end())) << count;
      // Shards are numbered from 1, so slot 0 stays unused.
      std::vector<long double> bytes(static_cast<size_t>(count) + 1, 0);
      long double total = 0, largest = 0;
      for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_GE(shards[i], 1);
        EXPECT_LE(shards[i], count);
        // Every input weighs its bytes plus one, so that empty files count too. For {0, 0, 0} in 3
        // shards the total is 3 and the largest weight 1, which allows 3 / 3 + 1 = 2 per shard; by
        // bytes alone, putting all three into one shard would pass.
        bytes[static_cast<size_t>(shards[i])] += static_cast<long double>(sizes[i]) + 1;
        total += static_cast<long double>(sizes[i]) + 1;
        largest = std::max(largest, static_cast<long double>(sizes[i]) + 1);
      }
      // The allowance of one largest input is there because inputs are not split: a contiguous
      // part can overshoot its even share by the input that crosses the boundary.
      for (int k = 1; k <= count; ++k) EXPECT_LE(bytes[static_cast<size_t>(k)], total / count + largest) << k;
    }
  }
}

class BatchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      // The space in the name sends a path with a space through every run of this fixture.
      const std::string name = folder_.Path("in " + std::to_string(i) + ".bmp");
      // The values stay within a byte: at most 15 * 9 + 7 * 2 = 149. The factor i makes the three
      // pictures differ.
      WriteBmp24(name, TestPicture::Grey(16, 8, [i](int x, int y) { return static_cast<uint8_t>(x * 9 + y * i); }));
      inputs_.push_back(name);
    }
  }
  std::vector<std::string> Run(std::vector<std::string> arguments, int expected) {
    const HostRun run = RunVexlar(arguments);
    // A wrong status does not end the test, so the checks that follow in the caller still run and
    // report.
    EXPECT_EQ(run.status, expected) << run.output;
    return {run.output};
  }
  std::set<std::string> Results(const std::string& out) {
    std::set<std::string> names;
    std::error_code error;
    // With the error code, a folder that does not exist gives an empty set instead of an
    // exception. A shard without inputs may leave no folder behind.
    for (const auto& entry : fs::directory_iterator(out, error)) names.insert(entry.path().filename().string());
    return names;
  }
  TempFolder folder_;
  std::vector<std::string> inputs_;
};

// More shards than inputs: some shards are empty, and together they make every result once.
TEST_F(BatchFolder, MoreShardsThanInputsStillMakeEveryResultOnce) {
  // A multiset, together with one output folder per shard, lets a result made twice show up twice.
  // In a shared folder the second file would simply replace the first. With 3 inputs at least five
  // of the eight shards are empty, and they too must exit with 0.
  std::multiset<std::string> all;
  for (int k = 1; k <= 8; ++k) {
    const std::string out = folder_.Path("out" + std::to_string(k));
    std::vector<std::string> arguments = {"run"};
    arguments.insert(arguments.end(), inputs_.begin(), inputs_.end());
    arguments.insert(arguments.end(), {"-o", out + "/", "--shard", std::to_string(k) + "/8"});
    Run(arguments, 0);
    for (const std::string& name : Results(out)) all.insert(name);
  }
  EXPECT_EQ(all, (std::multiset<std::string>{"in 0.bmp", "in 1.bmp", "in 2.bmp"}));
}

struct ShardMistake {
  const char* name;
  std::vector<std::string> options;
  const char* variable;  // set to `value` for the run, or null
  const char* value;
  const char* message;
};

// Adding the parameter interface to BatchFolder reuses its inputs and helpers, while BatchFolder
// itself stays usable with TEST_F.
class BatchMistakes : public BatchFolder, public ::testing::WithParamInterface<ShardMistake> {};

TEST_P(BatchMistakes, AreUsageErrorsThatNameTheMistake) {
  const ShardMistake& mistake = GetParam();
#if defined(_WIN32)
  // The variable is set in the test's own process and is not removed afterwards. The cases
  // therefore use different names, and UnsetVariable needs one that no case sets.
  if (mistake.variable != nullptr) _putenv_s(mistake.variable, mistake.value);
#else
  if (mistake.variable != nullptr) setenv(mistake.variable, mistake.value, 1);
#endif
  std::vector<std::string> arguments = {"run", inputs_[0], inputs_[1], "-o", folder_.Path("out/")};
  arguments.insert(arguments.end(), mistake.options.begin(), mistake.options.end());
  const HostRun run = RunVexlar(arguments);
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find(mistake.message), std::string::npos) << run.output;
  // A usage error has to be found before any output is created, so not even the folder may exist.
  EXPECT_FALSE(fs::exists(folder_.Path("out")));
}

// The name field becomes part of the test name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchMistakes,
    ::testing::Values(
        ShardMistake{"IndexZero", {"--shard", "0/4"}, nullptr, nullptr, "shard '0/4' is not K/N with 1 <= K <= N"},
        ShardMistake{"IndexAboveCount", {"--shard", "5/4"}, nullptr, nullptr, "is not K/N"},
        ShardMistake{"NotANumber", {"--shard", "one/4"}, nullptr, nullptr, "is not K/N"},
        ShardMistake{"UnsetVariable", {"--shard-from", "VEXLAR_TEST_UNSET_SHARD/4"}, nullptr, nullptr,
                     "the environment variable VEXLAR_TEST_UNSET_SHARD is not set"},
        ShardMistake{"VariableOutOfRange", {"--shard-from", "VEXLAR_TEST_SHARD/4"}, "VEXLAR_TEST_SHARD", "5",
                     "--shard-from: VEXLAR_TEST_SHARD is '5', which with /4 is not a shard from 1 to N"},
        ShardMistake{"VariableFromZero", {"--shard-from", "VEXLAR_TEST_SHARD0/4"}, "VEXLAR_TEST_SHARD0", "0",
                     "VEXLAR_TEST_SHARD0 is '0'"}),
    [](const ::testing::TestParamInfo<ShardMistake>& mistake) { return std::string(mistake.param.name); });

// Names with spaces, one a line; names with a newline (where the system allows them) need
// NUL-separated lists.
TEST_F(BatchFolder, InputListsTakeNamesAsTheyAre) {
#if defined(_WIN32)
  const std::string odd = folder_.Path("odd name.bmp");
#else
  const std::string odd = folder_.Path("two\nlines.bmp");
#endif
  fs::copy_file(inputs_[2], odd);
  // The blank line and the "\r\n" ending are deliberate: neither may add an input or end up in a
  // name.
  WriteFileText(folder_.Path("list.txt"), inputs_[0] + "\n\n" + inputs_[1] + "\r\n");
  // The NUL is appended as a character. Appending the literal "\0" would add nothing, since a C
  // string ends at its first NUL.
  WriteFileText(folder_.Path("list0"), inputs_[0] + '\0' + odd + '\0');
  Run({"run", "--inputs-from", folder_.Path("list.txt"), "-o", folder_.Path("lines/")}, 0);
  EXPECT_EQ(Results(folder_.Path("lines")), (std::set<std::string>{"in 0.bmp", "in 1.bmp"}));
  Run({"run", "--inputs-from", folder_.Path("list0"), "--null", "-o", folder_.Path("records/")}, 0);
  EXPECT_EQ(Results(folder_.Path("records")), (std::set<std::string>{"in 0.bmp", fs::path(odd).filename().string()}));
  WriteFileText(folder_.Path("empty.txt"), "\n");
  const HostRun empty = RunVexlar({"run", "--inputs-from", folder_.Path("empty.txt"), "-o", folder_.Path("e/")});
  // A list without names is a failed run with status 1, unlike the mistakes in options above,
  // which give 2.
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.output.find("the input list names no input"), std::string::npos) << empty.output;
}

// A report line per job; a rerun skips what is done, and the summary counts each input
// once, by its last line (a skip after a job that was done leaves it done).
TEST_F(BatchFolder, SkipExistingReportsAndTheSummaryCountsEachInputOnce) {
  const std::string out = folder_.Path("out/"), report = folder_.Path("report.jsonl");
  std::vector<std::string> arguments = {"run"};
  arguments.insert(arguments.end(), inputs_.begin(), inputs_.end());
  arguments.insert(arguments.end(), {"-o", out, "--skip-existing", "--report", report});
  // The folder must exist before the first run, because a result is planted in it. That picture is
  // 2 pixels wide and the inputs are 16, so the width tells whether it was replaced.
  fs::create_directories(out);
  WriteBmp24(out + "in 1.bmp", TestPicture::Grey(2, 2, [](int, int) { return 7; }));  // there already
  Run(arguments, 0);
  TestPicture kept;
  ASSERT_TRUE(ReadBmp24(out + "in 1.bmp", &kept));
  EXPECT_EQ(kept.width, 2);  // skipped, not rewritten
  const HostRun summary = RunVexlar({"report", report});
  EXPECT_EQ(summary.status, 0) << summary.output;
  EXPECT_NE(summary.output.find(": 3 inputs on 1 host: 2 done, 1 skipped, 0 failed"), std::string::npos)
      << summary.output;
  // Input 0 loses both its source and its result, so the rerun cannot skip it and fails. Input 1
  // is skipped in both runs. Input 2 was done in the first run and is skipped in the second, so it
  // still counts as done, which requires the rerun to keep the earlier report lines.
  fs::remove(inputs_[0]);
  fs::remove(out + "in 0.bmp");
  EXPECT_EQ(RunVexlar(arguments).status, 1);
  const HostRun after = RunVexlar({"report", report});
  // The report command itself exits with 1 as soon as the summary holds a failed input.
  EXPECT_EQ(after.status, 1);
  EXPECT_NE(after.output.find("3 inputs on 1 host: 1 done, 1 skipped, 1 failed"), std::string::npos) << after.output;
  EXPECT_NE(after.output.find("in 0.bmp: "), std::string::npos) << after.output;
}

}  // namespace
}  // namespace host_test
