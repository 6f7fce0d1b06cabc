// The exported interface as a host sees it: the built library loaded by file name, every
// entry point resolved by its undecorated name and called through the pointer.
#include <cstring>
#include <string>

#include "library/library_loader.h"
#include "support/expected_registry.h"
#include "vexlar/entry_points.h"

namespace {

// Every FREE_STATE, and the other releases called with a null pointer.
using FreeFn = VxFreeStateFunc;

// Each module exports one function per suffix. With Get_Modules and Free_DLL_Descr that gives 7 x
// 6 + 2 = 44 names.
const char* const kSuffixes[] = {"_SETUP_FUNC", "_MAIN_MODULE_FUNC", "_HELP_FUNC",
                                 "_FREE_DATA", "_FREE_SETUP_DATA", "_FREE_STATE"};

// firstParagraph must include the blank line that closes it, because everything after it is taken
// as the credits shared by all modules.
struct HelpCase {
  const char* module;
  const char* firstParagraph;
};

const HelpCase kHelp[] = {
    {"ForwardTransform",
     "Computes fast discrete transforms.\r\nThe input is LATTICE.\r\n\r\nIf you want to transform VOLUME data use "
     "module Volume2Lattice and Lattice2Volume for conversion\r\n\r\n"},
    {"InverseTransform",
     "Computes fast inverse discrete transforms.\r\nThe input is LATTICE.\r\n\r\nIf you want to transform VOLUME "
     "data use module Volume2Lattice and Lattice2Volume for conversion\r\n\r\n"},
    {"Filter",
     "Simple radius filter of frequency data (FFT,FHT,DCT).\r\nThe Low parameter sets the start of block which "
     "will remain and the High parameter sets the end of block which will remain. The rest is deleted.\r\n\r\n"},
    {"LatticeLoader", "Load LATTICE data. (only BMP pictures for now, use Voxel_Source for volume data)\r\n\r\n"},
    {"LatticeSaver", "Save LATTICE data. (only to BMP for now)\r\n\r\n"},
    {"Volume2Lattice", "Converts VOLUME data to LATTICE data.\r\n\r\n"},
    {"Lattice2Volume", "Converts LATTICE data to VOLUME data.\r\n\r\n"},
};

class Exports : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test goes on to resolve names in a
  // library that did not open.
  void SetUp() override { ASSERT_TRUE(library.Open(LibraryHandle::BesideExecutable())) << library.error(); }
  // A missing name is recorded as a failure but null is still returned, as ASSERT macros cannot be
  // used in a function that returns a value. Callers check the pointer themselves before calling
  // through it.
  template <typename Fn>
  Fn Get(const std::string& name) {
    Fn fn = Resolve<Fn>(library, name.c_str());
    EXPECT_NE(fn, nullptr) << name;
    return fn;
  }
  LibraryHandle library;
};

}  // namespace

TEST_F(Exports, AllFortyFourNamesResolve) {
  // Symbols are counted rather than asserted one by one, so a single missing name shows up as 43.
  int resolved = 0;
  for (const char* name : {"Get_Modules", "Free_DLL_Descr"}) resolved += library.Symbol(name) != nullptr;
  for (const ExpectedModule& module : kExpectedModules)
    for (const char* suffix : kSuffixes)
      resolved += library.Symbol((std::string(module.name) + suffix).c_str()) != nullptr;
  EXPECT_EQ(resolved, 44);
}

TEST_F(Exports, RegistryThroughTheLoadedLibrary) {
  auto getModules = Get<VxGetModulesFunc>("Get_Modules");
  auto freeDescr = Get<VxFreeDllDescrFunc>("Free_DLL_Descr");
  ASSERT_TRUE(getModules && freeDescr);
  DLL_Descr* first = getModules();
  DLL_Descr* second = getModules();
  ExpectRegistryTable(first);
  // Each call must build its own table, down to the name strings. If two tables shared any part,
  // freeing the first would leave the second pointing at released memory.
  ASSERT_NE(first, second);
  EXPECT_NE(+first->modules, +second->modules);
  EXPECT_NE(+first->modules[0].name, +second->modules[0].name);
  EXPECT_EQ(freeDescr(first), 0);
  ExpectRegistryTable(second);  // releasing one leaves the other intact
  EXPECT_EQ(freeDescr(second), 0);
}

TEST_F(Exports, HelpTextsStartWithTheirParagraphAndShareTheCredits) {
  std::string credits;
  for (const HelpCase& help : kHelp) {
    auto fn = Get<VxHelpFunc>(std::string(help.module) + "_HELP_FUNC");
    ASSERT_NE(fn, nullptr);
    const char* text = fn();
    EXPECT_EQ(fn(), text) << "same pointer on every call";
    const std::string whole(text);
    const size_t paragraph = std::strlen(help.firstParagraph);
    // This has to be fatal: a text shorter than the paragraph compares unequal and stops here,
    // whereas substr below would throw for a start beyond the end.
    ASSERT_EQ(whole.compare(0, paragraph, help.firstParagraph), 0) << help.module;
    const std::string tail = whole.substr(paragraph);
    // The first module's tail becomes the reference for the others. Should it be empty, the next
    // tail takes its place, and the size check after the loop catches the case where all are
    // empty.
    if (credits.empty()) credits = tail;
    EXPECT_EQ(tail, credits) << help.module;
  }
  const std::string ending = "\r\nVexlar\r\nversion 1.2\r\n";
  // Without this check a short text would make the unsigned subtraction below wrap around.
  ASSERT_GE(credits.size(), ending.size());
  EXPECT_EQ(credits.substr(credits.size() - ending.size()), ending);
  // Only the credits need this scan, as the first paragraphs were already compared byte for byte.
  for (size_t i = 0; i < credits.size(); ++i) {
    if (credits[i] == '\n') {
      EXPECT_TRUE(i > 0 && credits[i - 1] == '\r') << "bare LF at " << i;
    }
  }
}

TEST_F(Exports, FreeFunctionsAcceptNullAndReturnOne) {
  for (const ExpectedModule& module : kExpectedModules)
    for (const char* suffix : {"_FREE_DATA", "_FREE_SETUP_DATA", "_FREE_STATE"}) {
      auto fn = Get<FreeFn>(std::string(module.name) + suffix);
      ASSERT_NE(fn, nullptr);
      EXPECT_EQ(fn(nullptr), 1) << module.name << suffix;
    }
  int dummy = 0;
  // FREE_STATE alone also gets a non-null pointer. It points to a stack variable, so the function
  // must return 1 without trying to release it.
  for (const ExpectedModule& module : kExpectedModules) EXPECT_EQ(Get<FreeFn>(std::string(module.name) + "_FREE_STATE")(&dummy), 1);
}

TEST_F(Exports, ModulesWithoutSettingsAnswerNull) {
  // An earlier setup that is empty must give the same answer as none at all.
  SetupBlock previous{nullptr, 0};
  for (const char* module : {"InverseTransform", "Volume2Lattice", "Lattice2Volume"}) {
    auto fn = Get<VxSetupFunc>(std::string(module) + "_SETUP_FUNC");
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(nullptr), nullptr) << module;
    EXPECT_EQ(fn(&previous), nullptr) << module;
  }
}

TEST_F(Exports, MainFunctionsRefuseAMissingInput) {
  for (const ExpectedModule& module : kExpectedModules) {
    if (std::string(module.name) == "LatticeLoader") continue;  // the source ignores its input
    auto fn = Get<VxMainModuleFunc>(std::string(module.name) + "_MAIN_MODULE_FUNC");
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(nullptr, nullptr, nullptr), nullptr) << module.name;
  }
}

#if defined(_WIN32)
#include <windows.h>

// The version resource that the host and Windows show for the file.
TEST(VersionResource, NamesTheLibrary) {
  // The version calls read the resource from the file at this path, so the test works without the
  // Exports fixture.
  const std::string path = LibraryHandle::BesideExecutable();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  // VerQueryValueA returns pointers into this buffer, so it has to outlive value and fixed.
  std::string block(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
  const struct { const char* key; const char* value; } strings[] = {
      {"FileDescription", "Vexlar DLL"},
      {"FileVersion", "1, 0, 0, 1"},
      {"InternalName", "Vexlar"},
      {"OriginalFilename", "Vexlar.DLL"},
      {"ProductName", "Vexlar Dynamic Link Library"},
      {"ProductVersion", "1, 0, 0, 1"},
  };
  for (const auto& s : strings) {
    char* value = nullptr;
    UINT length = 0;
    // The table name joins two hexadecimal numbers: language 0409, US English, and code page 04b0,
    // which is 1200, Unicode.
    const std::string query = std::string("\\StringFileInfo\\040904b0\\") + s.key;
    ASSERT_TRUE(VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length)) << s.key;
    EXPECT_STREQ(value, s.value) << s.key;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // Each DWORD packs two 16-bit parts, the higher first. 0x00010000 is 1, 0 and 0x00000001 is 0,
  // 1, which together match the 1, 0, 0, 1 of the strings above.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
}
#endif
