// What a picture file says about its samples (gamma, chromaticities, sRGB, ICC profile,
// resolution, texts) survives the host: Pillow writes it, the host runs with no band, and
// Pillow reads the same of the result, in the same format and, as far as the other holds
// it, in another.
#include <gtest/gtest.h>

#include <string>

#include "host_fixtures.h"
#include "host_process.h"

#if !defined(_WIN32)
namespace host_test {
namespace {

std::string PillowPython() {
  for (const char* candidate : {"python3", "/usr/bin/python3"})
    if (RunShell(std::string(candidate) + " -c 'import PIL.ImageCms' 2>/dev/null").status == 0) return candidate;
  return "";
}

HostRun Shell(const std::string& command) {
  const HostRun run = RunShell(command);
  EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
  return run;
}

TEST(HostMetadata, WrittenReadBackAndCompared) {
  const std::string python = PillowPython();
  if (python.empty()) GTEST_SKIP() << "Pillow is not installed (scripts/install-deps.sh installs it)";
  const struct {
    const char* make;  // the case of metadata_cases.py
    const char* in;
    const char* out;
    const char* keys;  // what the result must have as the input has it; "" for everything
  } cases[] = {
      {"png-text", "in.png", "out.png", ""},   // tEXt, zTXt, pHYs, iCCP
      {"png-gamma", "in.png", "out.png", ""},  // a linear grey file stays linear
      {"png-srgb", "in.png", "out.png", ""},   // sRGB, gAMA, cHRM
      {"tiff", "in.tif", "out.tif", ""},       // resolution per inch, ICC profile, description
      {"tiff-cm", "in.tif", "out.tif", ""},    // resolution per centimetre
      {"png-text", "in.png", "out.tif", "dpi,icc_profile"},
      {"jpeg", "in.jpg", "out.jpg", "dpi,icc_profile"},  // JFIF density, APP2 profile
      {"tiff", "in.tif", "out.jpg", "dpi,icc_profile"},
      {"jpeg", "in.jpg", "out.png", "dpi,icc_profile"},
      {"tiff", "in.tif", "out.png", "dpi,icc_profile"},  // last: its result is looked at below
  };
  TempFolder folder;
  const std::string cd = "cd '" + folder.path() + "' && ";
  const std::string script = python + " '" + BesideTests("metadata_cases.py") + "' ";
  for (const auto& c : cases) {
    const std::string label = std::string(c.make) + " " + c.in + " -> " + c.out;
    Shell(cd + "rm -f in.* out.* && " + script + "make " + c.make + " " + c.in);
    const HostRun run = RunVexlar({"run", folder.Path(c.in), "-o", folder.Path(c.out)});
    ASSERT_EQ(run.status, 0) << label << "\n" << run.output;
    const std::string keys = c.keys[0] != '\0' ? std::string(" ") + c.keys : "";
    const HostRun want = Shell(cd + script + "show " + c.in + keys);
    const HostRun got = Shell(cd + script + "show " + c.out + keys);
    EXPECT_NE(want.output, "") << label;
    EXPECT_EQ(got.output, want.output) << label;
  }
  // A TIFF's description is a PNG result's Description text.
  EXPECT_EQ(Shell(cd + script + "show out.png Description").output, "Description: a test tiff\n");
}

}  // namespace
}  // namespace host_test
#endif
