// The Windows host shows the modules' own dialogs: `setup MODULE` prints the block the
// dialog returned, and `run --ask` takes its settings from the dialogs, pre-filled from
// the options. The test presses OK in each dialog from outside, as a user would.
#include <gtest/gtest.h>

#if defined(_WIN32)

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "host_fixtures.h"
#include "host_process.h"

namespace host_test {
namespace {

// Waits for each top-level window of `titles` in turn and presses its OK button.
class OkPresser {
 public:
  explicit OkPresser(std::vector<std::string> titles)
      : titles_(std::move(titles)), thread_([this] { Press(); }) {}
  ~OkPresser() { thread_.join(); }
  OkPresser(const OkPresser&) = delete;
  OkPresser& operator=(const OkPresser&) = delete;

 private:
  void Press() {
    for (const std::string& title : titles_) {
      HWND dialog = nullptr;
      for (int wait = 0; wait < 400 && dialog == nullptr; ++wait) {  // up to 20 s
        dialog = FindWindowA(nullptr, title.c_str());
        if (dialog == nullptr || !IsWindowVisible(dialog)) {
          dialog = nullptr;
          Sleep(50);
        }
      }
      if (dialog == nullptr) return;
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
      // The next dialog has another title, or the same one after this one is gone.
      for (int wait = 0; wait < 100 && IsWindow(dialog); ++wait) Sleep(50);
    }
  }

  std::vector<std::string> titles_;
  std::thread thread_;
};

constexpr char kForwardTitle[] = "Forward discrete transform setup dialog";
constexpr char kFilterTitle[] = "Frequency filter setting";

TEST(HostDialogs, SetupPrintsTheBlockTheDialogReturned) {
  const struct {
    const char* module;
    const char* title;
    const char* printed;
  } cases[] = {
      {"Filter", kFilterTitle, "Filter: low 0, high 444: --band 0:444 (pass none:0.432617)\n"},
      {"ForwardTransform", kForwardTitle, "ForwardTransform: layerMask "},
  };
  for (const auto& c : cases) {
    HostRun run;
    {
      OkPresser presser({c.title});
      run = RunVexlar({"setup", c.module});
    }
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.rfind(c.printed, 0), 0u) << run.output;
  }
}

TEST(HostDialogs, AskTakesTheSettingsFromTheDialogsPrefilledFromTheOptions) {
  TempFolder folder;
  WriteBmp24(folder.Path("in.bmp"), TestPicture::Grey(16, 16, [](int x, int y) { return uint8_t(x * 9 + y); }));
  HostRun run;
  {
    OkPresser presser({kForwardTitle, kFilterTitle});
    run = RunVexlar({"run", folder.Path("in.bmp"), "-o", folder.Path("out.bmp"), "--ask", "-t", "dct", "--layers",
                     "1,3", "--pass", "0:0.25"});
  }
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("ForwardTransform: layerMask 5, kind 2: --transform dct --layers 1,3\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Filter: low 1, high 257: --band 1:257 (pass 0:0.25)\n"), std::string::npos)
      << run.output;
  TestPicture result;
  EXPECT_TRUE(ReadBmp24(folder.Path("out.bmp"), &result));
}

}  // namespace
}  // namespace host_test

#endif
