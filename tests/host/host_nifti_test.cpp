// NIfTI volumes written by nibabel, and nibabel's own example files, through the host and
// back to nibabel, which compares voxels, affine, datatype and scaling.
#include <gtest/gtest.h>

#include <string>

#include "host_fixtures.h"
#include "host_process.h"

#if !defined(_WIN32)
namespace host_test {
namespace {

// Debian's interpreter has nibabel; a user's own python3 first on PATH may not.
std::string NibabelPython() {
  for (const char* candidate : {"python3", "/usr/bin/python3"})
    if (RunShell(std::string(candidate) + " -c 'import nibabel' 2>/dev/null").status == 0) return candidate;
  return "";
}

HostRun Shell(const std::string& command) {
  const HostRun run = RunShell(command);
  EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
  return run;
}

// Every scalar datatype, scaled and not, 3-D and 4-D, NIfTI-1 and NIfTI-2 (each kept), with
// and without extensions, in each of the three file layouts, comes back with no band as
// nibabel wrote it.
TEST(HostNifti, EveryTypeAndLayoutComesBackAsNibabelWroteIt) {
  const std::string python = NibabelPython();
  if (python.empty()) GTEST_SKIP() << "nibabel is not installed (scripts/install-deps.sh installs it)";
  TempFolder folder;
  const std::string cd = "cd '" + folder.path() + "' && ";
  const std::string cases = "'" + BesideTests("nifti_cases.py") + "'";
  for (const char* kind :
       {"uint8", "int8", "int16", "uint16", "int32", "uint32", "int64", "uint64", "float32", "float64", "int16-scaled",
        "float32-4d", "uint8-4d-scaled", "int16-nifti2-ext", "uint16-ext", "int32-wide", "float64-wide"}) {
    for (const char* layout : {"nii", "nii.gz", "hdr"}) {
      const std::string label = std::string(kind) + " ." + layout;
      const std::string in = std::string("in.") + layout, out = std::string("out.") + layout;
      Shell(cd + python + " " + cases + " make " + kind + " " + in);
      const HostRun run = RunVexlar({"volume", folder.Path(in), "-o", folder.Path(out)});
      ASSERT_EQ(run.status, 0) << label << "\n" << run.output;
      // Voxels a float holds only approximately (doubles, integers above 2^24) are noted.
      const bool wide = std::string(kind).find("wide") != std::string::npos;
      const bool real = std::string(kind).rfind("float", 0) == 0;
      EXPECT_EQ(run.output.find(" not exact as ") != std::string::npos,
                wide || std::string(kind).rfind("float64", 0) == 0)
          << label << "\n"
          << run.output;
      const std::string tolerance = wide ? " 1e-6" : real ? " 1e-5" : " 0";
      const HostRun check = Shell(cd + python + " " + cases + " same " + in + " " + out + tolerance);
      EXPECT_EQ(check.output, "same\n") << label;
    }
  }
}

// A 4-D series from nibabel's own examples, filtered volume by volume, reads back in
// nibabel with its affine, type and shape, every volume of it changed.
TEST(HostNifti, NibabelsExampleSeriesIsFilteredAndKeepsItsAffine) {
  const std::string python = NibabelPython();
  if (python.empty()) GTEST_SKIP() << "nibabel is not installed";
  const HostRun where =
      RunShell(python + " -c \"import nibabel, os; print(os.path.dirname(nibabel.__file__) + '/tests/data')\"");
  const std::string example = where.output.substr(0, where.output.find('\n')) + "/example4d.nii.gz";
  if (RunShell("test -f '" + example + "'").status != 0) GTEST_SKIP() << "nibabel's test data is not installed";
  TempFolder folder;
  const HostRun run = RunVexlar({"volume", example, "-o", folder.Path("out.nii.gz"), "--pass", "0:0.1"});
  ASSERT_EQ(run.status, 0) << run.output;
  const HostRun check =
      Shell(python + " -c \"import nibabel as nib, numpy as np; a, b = nib.load('" + example + "'), nib.load('" +
            folder.Path("out.nii.gz") +
            "'); x, y = a.get_fdata(), b.get_fdata(); print(np.allclose(a.affine, b.affine), a.get_data_dtype() == "
            "b.get_data_dtype(), x.shape == y.shape, all(np.abs(x[..., t] - y[..., t]).max() > 0 for t in "
            "range(x.shape[3])))\"");
  EXPECT_EQ(check.output, "True True True True\n");
}

// Headers whose sizes, datatype, offset or extensions do not hold together are refused by
// the host, with what is wrong, before the library reads them.
TEST(HostNifti, HostileHeadersAreRefusedWithTheirFault) {
  const std::string python = NibabelPython();
  if (python.empty()) GTEST_SKIP() << "nibabel is not installed";
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"dimensions", "a NIfTI header of 9 dimensions (1 to 7)"},
      {"negative-size", "a NIfTI header whose dimension 1 is -4 (each is 1 to 32767)"},
      {"huge-size", "a NIfTI file of 480 bytes, whose header promises 1048896"},
      {"complex", "NIfTI voxels of datatype complex64 (the integer and floating-point scalar types are read)"},
      {"unknown-type", "NIfTI voxels of datatype 999"},
      {"offset-inside-header", "a NIfTI data offset of 100 (a whole number of at least 352)"},
      {"offset-past-the-end", "a NIfTI file of 480 bytes, whose header promises 1000000128"},
      {"fractional-offset", "a NIfTI data offset of 352.5 (a whole number of at least 352)"},
      {"extension-size", "a NIfTI extension of 20 bytes (each is a multiple of 16 bytes and ends before the data)"},
      {"extension-past-data", "a NIfTI extension of 4096 bytes"},
      {"cut", "a NIfTI file of 470 bytes, whose header promises 480"},
      {"header-size", "not a NIfTI header (its size field says 1000, not 348 or 540)"},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    Shell(python + " '" + BesideTests("nifti_cases.py") + "' hostile " + c.name + " '" + folder.Path("h.nii") + "'");
    const HostRun run = RunVexlar({"volume", folder.Path("h.nii"), "-o", folder.Path("out.nii")});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.output.find("vexlar: " + folder.Path("h.nii") + ": " + c.message), std::string::npos)
        << c.name << "\n"
        << run.output;
  }
}

}  // namespace
}  // namespace host_test
#endif
