// The fixture of the dialog tests: sessions start empty, every queued session must have
// run and nothing unexpected may have come up by the end, and every block the test got
// from the library must be back.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "frame/setup_blocks.h"
#include "support/alloc_sweep.h"
#include "support/fault_heap.h"
#include "ui/dialog_automation.h"

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_test::ClearSessions();
    fault_heap::Reset();
    liveBefore_ = fault_heap::LiveBlocks();
  }
  void TearDown() override {
    EXPECT_EQ(ui_test::PendingSessions(), 0u) << "a queued session never ran";
    EXPECT_TRUE(ui_test::TakeUnexpectedWindows().empty()) << "a window came up that no session expected";
    ui_test::ClearSessions();
    EXPECT_EQ(fault_heap::LiveBlocks(), liveBefore_) << "a block was not released";
  }

 private:
  long liveBefore_ = 0;
};

// How a session ends its dialog.
enum class Ending { Ok, Cancel, CloseBox };

inline void End(ui_test::DialogDriver& dialog, Ending ending) {
  switch (ending) {
    case Ending::Ok:
      return dialog.PressOk();
    case Ending::Cancel:
      return dialog.PressCancel();
    case Ending::CloseBox:
      return dialog.Close();
  }
}

// A setup block from the library, released when the test is done with it.
struct ReleaseBlock {
  void operator()(SetupBlock* block) const { ReleaseSetupBlock(block); }
};
using OwnedBlock = std::unique_ptr<SetupBlock, ReleaseBlock>;

// Sweeps the allocations of a settings dialog's SETUP_FUNC, pressing OK whenever the
// dialog comes up; returns the number of requests of the successful run.
template <typename SetupFunc>
long SweepSetupAllocations(SetupFunc setup) {
  return SweepAllocations(
      [&] {
        ui_test::QueueDialogSession([](ui_test::DialogDriver& dialog) { dialog.PressOk(); });
        SetupBlock* block = setup(nullptr);
        ui_test::ClearSessions();  // a failed allocation shows no dialog
        return static_cast<void*>(block);
      },
      [](void* block) { ReleaseSetupBlock(static_cast<SetupBlock*>(block)); });
}

// Test names from the `name` texts of a table of cases.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    std::string name;
    for (const char* p = param.param.name; *p != '\0'; ++p)
      name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
  }
};
