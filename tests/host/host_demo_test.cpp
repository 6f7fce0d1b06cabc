// `vexlar demo`: the sample, the five pipelines' pictures and spectra, the gallery page
// that shows them, and the report of where they are and how long each step took.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace host_test
