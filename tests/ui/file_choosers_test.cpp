// The BMP loader's and saver's setup: the system's open and save dialogs, driven as a
// user drives them, and the path block they return.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frame/setup_blocks.h"
#include "vexlar/entry_points.h"
#include "support/alloc_sweep.h"
#include "ui/dialog_test.h"
#include "ui/file_dialog.h"

namespace {

using ui_test::FileDialogDriver;

using SetupFunc = SetupBlock*(VX_CALL*)(SetupBlock*) noexcept;

// Runs the loader's and the saver's SETUP_FUNC against sessions that answer the file dialog, then
// checks the path in the returned block, or the null that stands for no choice. A session is
// queued before the call because the dialog runs inside it. The fixture records the paths it hands
// out and deletes their files at the end. The last test checks ToSystemFilter alone, without a
// dialog.
const std::vector<std::string> kFilterNames = {"BMP File (*.bmp)", "All files (*.*)"};

std::string TempPath(const std::string& name) { return ::testing::TempDir() + name; }

// The temporary stream closes at the end of the statement, so the file is complete on disk before
// a dialog looks for it.
void CreateFile(const std::string& path) { std::ofstream(path, std::ios::binary) << "BM"; }

// The path a block holds; every byte after it must be zero.
std::string PathIn(const SetupBlock& block) {
  // The unary plus makes a copy, so EXPECT_EQ does not bind a reference to the member itself.
  EXPECT_EQ(+block.size, 256);
  const char* buffer = static_cast<const char*>(block.data);
  // The limit keeps the scan inside the block even if it holds no NUL.
  const size_t length = strnlen(buffer, 256);
  for (size_t i = length; i < 256; ++i) EXPECT_EQ(buffer[i], '\0') << "byte " << i;
  return std::string(buffer, length);
}

class FileChoosers : public DialogTest {
 protected:
  void TearDown() override {
    // The result is ignored on purpose: a path from Planned may have no file behind it.
    for (const std::string& path : created_) std::remove(path.c_str());
    DialogTest::TearDown();
  }
  std::string NewFile(const std::string& name) {
    const std::string path = TempPath(name);
    CreateFile(path);
    created_.push_back(path);
    return path;
  }
  // Records a path without creating it, so that the file is removed if something else creates it.
  std::string Planned(const std::string& path) {
    created_.push_back(path);
    return path;
  }

 private:
  std::vector<std::string> created_;
};

TEST_F(FileChoosers, TheLoaderReturnsTheChosenFile) {
  const std::string path = NewFile("vexlar_chooser_open.bmp");
  ui_test::QueueFileDialogSession([&](FileDialogDriver& dialog) {
    EXPECT_EQ(dialog.FilterNames(), kFilterNames);
    EXPECT_FALSE(dialog.ReadOnlyBoxShown());
    dialog.Screenshot("open_file_dialog");
    EXPECT_TRUE(dialog.Accept(path));
  });
  OwnedBlock block(LatticeLoader_SETUP_FUNC(nullptr));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(PathIn(*block), path);
}

TEST_F(FileChoosers, TheLoaderRefusesAMissingFile) {
  const std::string missing = Planned(TempPath("vexlar_chooser_missing.bmp"));
  ui_test::QueueFileDialogSession([&](FileDialogDriver& dialog) {
    // A refused name leaves the dialog open, so the session has to cancel it afterwards.
    EXPECT_FALSE(dialog.Accept(missing));
    dialog.Cancel();
  });
  EXPECT_EQ(LatticeLoader_SETUP_FUNC(nullptr), nullptr);
}

TEST_F(FileChoosers, TheSaverAppendsTheExtensionAndOverwritesWithoutAsking) {
  const std::string existing = NewFile("vexlar_chooser_existing.bmp");
  const std::string planned = Planned(TempPath("vexlar_chooser_new.bmp"));
  ui_test::QueueFileDialogSession([&](FileDialogDriver& dialog) {
    EXPECT_EQ(dialog.FilterNames(), kFilterNames);
    EXPECT_FALSE(dialog.ReadOnlyBoxShown());
    dialog.Screenshot("save_file_dialog");
    // The name is typed without its last four characters, \".bmp\"; the block must still hold the
    // full path.
    EXPECT_TRUE(dialog.Accept(planned.substr(0, planned.size() - 4)));
  });
  // Sessions are handed out in queue order, so this one answers the second call below.
  ui_test::QueueFileDialogSession([&](FileDialogDriver& dialog) { EXPECT_TRUE(dialog.Accept(existing)); });
  OwnedBlock typed(LatticeSaver_SETUP_FUNC(nullptr));
  OwnedBlock overwritten(LatticeSaver_SETUP_FUNC(nullptr));
  ASSERT_NE(typed, nullptr);
  ASSERT_NE(overwritten, nullptr);
  EXPECT_EQ(PathIn(*typed), planned);
  EXPECT_EQ(PathIn(*overwritten), existing);
}

TEST_F(FileChoosers, CancelGivesNothing) {
  for (const SetupFunc choose : {&LatticeLoader_SETUP_FUNC, &LatticeSaver_SETUP_FUNC}) {
    ui_test::QueueFileDialogSession([](FileDialogDriver& dialog) { dialog.Cancel(); });
    EXPECT_EQ(choose(nullptr), nullptr);
    // The first call used up the session, so this one finds the queue empty and must still return
    // null.
    EXPECT_EQ(choose(nullptr), nullptr) << "without a session";
  }
}

// The block holds 255 characters and the NUL; a longer path is refused, not cut.
TEST_F(FileChoosers, APathLongerThan255CharactersIsRefused) {
  const std::string folder = TempPath("");
  for (const size_t length : {size_t{255}, size_t{256}}) {
    // The loader wants an existing file, the saver takes a new one.
    const std::string name = std::string(length - folder.size() - 4, 'v') + ".bmp";
    const std::string existing = NewFile(name);
    // Swapping the first letter for another keeps the length and gives the saver a name that does
    // not exist yet.
    const std::string planned = Planned(folder + "w" + name.substr(1));
    for (const SetupFunc choose : {&LatticeLoader_SETUP_FUNC, &LatticeSaver_SETUP_FUNC}) {
      const std::string& path = choose == &LatticeLoader_SETUP_FUNC ? existing : planned;
      SCOPED_TRACE(path);
      // The dialog accepts both lengths; the refusal of 256 has to come from the setup function
      // afterwards.
      ui_test::QueueFileDialogSession([&](FileDialogDriver& dialog) { EXPECT_TRUE(dialog.Accept(path)); });
      OwnedBlock block(choose(nullptr));
      if (length == 255) {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(PathIn(*block), path);
      } else {
        EXPECT_EQ(block, nullptr);
      }
    }
  }
}

TEST_F(FileChoosers, EveryAllocationFailureGivesNullAndLeavesNothing) {
  const std::string path = NewFile("vexlar_chooser_sweep.bmp");
  for (const SetupFunc choose : {&LatticeLoader_SETUP_FUNC, &LatticeSaver_SETUP_FUNC}) {
    // Each run queues its own session and nothing clears the queue, so a run that showed no dialog
    // would leave a session for TearDown to report.
    const long requests = SweepAllocations(
        [&] {
          ui_test::QueueFileDialogSession([&](FileDialogDriver& dialog) { dialog.Accept(path); });
          return static_cast<void*>(choose(nullptr));
        },
        [](void* block) { ReleaseSetupBlock(static_cast<SetupBlock*>(block)); });
    EXPECT_EQ(requests, 2);
  }
}

TEST(FileDialogFilter, BecomesNulSeparatedPairsEndingInTwoNuls) {
  char out[64];
  ASSERT_TRUE(ToSystemFilter("BMP File (*.bmp)|*.bmp|All files (*.*)|*.*||", out, sizeof out));
  const char expected[] = "BMP File (*.bmp)\0*.bmp\0All files (*.*)\0*.*\0";  // and the literal's NUL
  // The size counts the literal's own NUL, so both closing NULs are compared.
  EXPECT_EQ(std::memcmp(out, expected, sizeof expected), 0);
  // Among the refused forms are a missing final bar (\"a|b|\"), a name without a pattern (\"a||\")
  // and an odd number of parts (\"a|b|c||\").
  for (const char* refused : {"", "|", "a|b|", "a||", "a|b|c||", "|a||", "a||b||"})
    EXPECT_FALSE(ToSystemFilter(refused, out, sizeof out)) << refused;
  // The limit counts the five characters and one byte more: 5 is too small, 6 is enough.
  EXPECT_FALSE(ToSystemFilter("a|b||", out, 5)) << "does not fit";
  EXPECT_TRUE(ToSystemFilter("a|b||", out, 6));
}

}  // namespace
