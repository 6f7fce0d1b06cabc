// `vexlar demo`: the samples, the pipelines' pictures and spectra, the gallery page
// that shows them, and the report of where they are and how long each step took.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host_fixtures.h"
#include "host_process.h"

namespace host_test {
namespace {

TEST(HostDemo, WritesEveryPictureTheGalleryShowsAndReportsTheTimes) {
  TempFolder folder;
  const std::string out = folder.Path("gallery");
  const HostRun run = RunVexlar({"demo", "-o", out});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("writing into " + out), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("index.html to see the pictures"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("forward "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" ms"), std::string::npos) << run.output;

  const std::vector<uint8_t> page = ReadFileBytes(out + "/index.html");
  const std::string html(page.begin(), page.end());
  TestPicture sample;
  ASSERT_TRUE(ReadBmp24(out + "/sample.bmp", &sample));
  EXPECT_EQ(sample.width, 512);
  for (const char* stem : {"lowpass-fft", "highpass-fft", "bandstop-dct", "block-dct8", "hartley-roundtrip"}) {
    for (const char* suffix : {".bmp", "-input-spectrum.bmp"}) {
      const std::string name = std::string(stem) + suffix;
      TestPicture picture;
      EXPECT_TRUE(ReadBmp24(out + "/" + name, &picture)) << name;
      EXPECT_EQ(picture.width, 512) << name;
      EXPECT_NE(html.find("src=\"" + name + "\""), std::string::npos) << name;
    }
  }
  // The filtered pipelines also show the spectrum after the filter.
  EXPECT_NE(html.find("src=\"lowpass-fft-spectrum.bmp\""), std::string::npos);
  EXPECT_EQ(html.find("hartley-roundtrip-spectrum.bmp"), std::string::npos);

  TestPicture result;
  ASSERT_TRUE(ReadBmp24(out + "/hartley-roundtrip.bmp", &result));
  EXPECT_EQ(LargestDifference(sample, result), 0);
  // A low-pass and a high-pass change the picture in opposite ways: the two differ.
  TestPicture low, high;
  ASSERT_TRUE(ReadBmp24(out + "/lowpass-fft.bmp", &low));
  ASSERT_TRUE(ReadBmp24(out + "/highpass-fft.bmp", &high));
  EXPECT_GT(LargestDifference(sample, low), 50);
  EXPECT_GT(LargestDifference(low, high), 50);
}

#if !defined(_WIN32)
// Every command line on the page, run inside the demo folder, writes the same files.
TEST(HostDemo, EveryCommandLineOnThePageReproducesItsPictures) {
  TempFolder folder;
  const std::string out = folder.Path("gallery");
  ASSERT_EQ(RunVexlar({"demo", "-o", out}).status, 0);
  const std::vector<uint8_t> page = ReadFileBytes(out + "/index.html");
  const std::string html(page.begin(), page.end());
  int commands = 0;
  for (size_t at = html.find("<code><span>vexlar</span>"); at != std::string::npos;
       at = html.find("<code><span>vexlar</span>", at + 1)) {
    // Each argument is a span of its own, so that the line wraps only between arguments.
    const std::string line = html.substr(at, html.find("</code>", at) - at);
    std::vector<std::string> words;
    for (size_t open = line.find("<span>"); open != std::string::npos; open = line.find("<span>", open + 1)) {
      const size_t start = open + 6;
      words.push_back(line.substr(start, line.find("</span>", start) - start));
    }
    std::string command;
    for (const std::string& word : words) command += (command.empty() ? "" : " ") + word;
    // The files the line writes: each value of -o and of the spectrum and gain options.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> written;
    for (size_t i = 0; i + 1 < words.size(); ++i)
      if (words[i] == "-o" || words[i] == "--input-spectrum" || words[i] == "--spectrum" || words[i] == "--gain-picture")
        written.emplace_back(words[i + 1], ReadFileBytes(out + "/" + words[i + 1]));
    ASSERT_FALSE(written.empty()) << command;
    const HostRun run = RunShell("cd '" + out + "' && '" + BesideTests("vexlar") + "'" + command.substr(6));
    ASSERT_EQ(run.status, 0) << command << "\n" << run.output;
    for (const auto& file : written) {
      EXPECT_FALSE(file.second.empty()) << file.first;
      EXPECT_EQ(ReadFileBytes(out + "/" + file.first), file.second) << command << ": " << file.first;
    }
    ++commands;
  }
  EXPECT_EQ(commands, 10);
}
#endif

}  // namespace
}  // namespace host_test
