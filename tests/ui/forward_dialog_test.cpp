// The forward transform's setup dialog, driven as a user drives it, on the headless
// backend and on real windows.
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "vexlar/entry_points.h"
#include "res/dialog_ids.h"
#include "ui/dialog_test.h"

namespace {

using ui_test::DialogDriver;

// Runs ForwardTransform_SETUP_FUNC with sessions that look at the dialog as it opens, click
// controls in order, look again and end it. Each session runs inside the call, so it is queued
// beforehand. ExpectShown gathers the pressed transform, the option box and the four layer boxes
// from the single controls, so one Shown value describes a whole state. Afterwards the returned
// block is compared with the expected layer mask and kind, and the previous block with a copy
// taken before the call.
constexpr int kNoRadio = 0;

// What the user sees of the transform group and the layer boxes.
struct Shown {
  int pressedRadio;  // IDC_FFT, IDC_DCT, IDC_FHT or kNoRadio
  bool optionEnabled;
  bool optionChecked;
  // The caption follows the transform: \"Complex\" for the FFT, \"DCT8\" for the DCT, empty for
  // the FHT. With no transform pressed it is \"Complex\".
  const char* optionCaption;
  unsigned checkedLayers;  // bit i: box of layer i + 1
};

void ExpectShown(DialogDriver& dialog, const Shown& expected, const char* when) {
  // Names the moment in failure messages, since one session may call this twice.
  SCOPED_TRACE(when);
  int pressed = kNoRadio;
  for (const int radio : {IDC_FFT, IDC_DCT, IDC_FHT}) {
    if (dialog.State(radio).check != BST_CHECKED) continue;
    // Reports a second pressed button; without this check the later one would silently replace the
    // first.
    EXPECT_EQ(pressed, kNoRadio) << "two transforms pressed";
    pressed = radio;
  }
  EXPECT_EQ(pressed, expected.pressedRadio);
  const ui_test::ControlState option = dialog.State(IDC_OPTION);
  EXPECT_EQ(option.enabled, expected.optionEnabled);
  EXPECT_EQ(option.check == BST_CHECKED, expected.optionChecked);
  EXPECT_EQ(option.text, expected.optionCaption);
  unsigned layers = 0;
  const int boxes[] = {IDC_LAYER1, IDC_LAYER2, IDC_LAYER3, IDC_LAYER4};
  // Builds the mask from the boxes: with layers 1 and 3 checked, 1 and 4 combine to 5.
  for (unsigned i = 0; i < 4; ++i) layers |= dialog.State(boxes[i]).check == BST_CHECKED ? 1u << i : 0u;
  EXPECT_EQ(layers, expected.checkedLayers);
}

struct ForwardCase {
  const char* name;
  // Without a value the function gets a null pointer, and the dialog opens with its defaults.
  std::optional<ForwardSetup> previous;
  Shown opening;
  std::vector<int> clicks;  // controls clicked in this order
  // Without a value the second look is skipped, even if there were clicks; the result then has to
  // show their effect.
  std::optional<Shown> afterClicks;
  Ending ending;
  std::optional<ForwardSetup> result;  // none: cancelled
};

// Used both as an opening state and as a state after clicks. It has to stand above the case table,
// which copies it while being initialised.
const Shown kFftAllLayers{IDC_FFT, true, false, "Complex", 0xF};

void PrintTo(const ForwardCase& c, std::ostream* out) { *out << c.name; }

// The kind follows from the pressed transform and the option box, so switching from the FFT to the
// DCT with the box checked turns TRANSFORM_FFT_COMPLEX into TRANSFORM_DCT8. Layer clicks flip
// single bits: 0x9 with layers 2 and 4 clicked once and layer 3 twice gives 0x3. Bits without a
// box survive, so 0xFF with the four boxes cleared gives 0xF0. A kind without a button, such as 7,
// comes back unchanged unless a transform is chosen.
const ForwardCase kCases[] = {
    {"defaults without a previous block", std::nullopt, kFftAllLayers, {}, std::nullopt, Ending::Ok,
     ForwardSetup{15, TRANSFORM_FFT}},
    {"previous DCT8 stays DCT8", ForwardSetup{15, TRANSFORM_DCT8}, {IDC_DCT, true, true, "DCT8", 0xF}, {},
     std::nullopt, Ending::Ok, ForwardSetup{15, TRANSFORM_DCT8}},
    {"previous FHT disables the option box", ForwardSetup{15, TRANSFORM_FHT}, {IDC_FHT, false, false, "", 0xF}, {},
     std::nullopt, Ending::Ok, ForwardSetup{15, TRANSFORM_FHT}},
    {"previous complex FFT", ForwardSetup{3, TRANSFORM_FFT_COMPLEX}, {IDC_FFT, true, true, "Complex", 0x3}, {},
     std::nullopt, Ending::Ok, ForwardSetup{3, TRANSFORM_FFT_COMPLEX}},
    {"mask 5 and DCT come back unchanged", ForwardSetup{5, TRANSFORM_DCT}, {IDC_DCT, true, false, "DCT8", 0x5}, {},
     std::nullopt, Ending::Ok, ForwardSetup{5, TRANSFORM_DCT}},
    {"bits above layer 4 show nothing and come back", ForwardSetup{0xFF, TRANSFORM_FFT}, kFftAllLayers, {},
     std::nullopt, Ending::Ok, ForwardSetup{0xFF, TRANSFORM_FFT}},
    {"clearing every layer box gives mask 0, higher bits kept", ForwardSetup{0xFF, TRANSFORM_FFT}, kFftAllLayers,
     {IDC_LAYER1, IDC_LAYER2, IDC_LAYER3, IDC_LAYER4}, Shown{IDC_FFT, true, false, "Complex", 0x0}, Ending::Ok,
     ForwardSetup{0xF0, TRANSFORM_FFT}},
    {"layer boxes toggle their own bit", ForwardSetup{0x9, TRANSFORM_FFT}, {IDC_FFT, true, false, "Complex", 0x9},
     {IDC_LAYER2, IDC_LAYER4, IDC_LAYER3, IDC_LAYER3}, Shown{IDC_FFT, true, false, "Complex", 0x3}, Ending::Ok,
     ForwardSetup{0x3, TRANSFORM_FFT}},
    {"an unknown kind presses no transform and comes back", ForwardSetup{15, 7}, {kNoRadio, true, false, "Complex", 0xF},
     {}, std::nullopt, Ending::Ok, ForwardSetup{15, 7}},
    {"an unknown kind gives way to a chosen transform", ForwardSetup{15, -1}, {kNoRadio, true, false, "Complex", 0xF},
     {IDC_DCT}, Shown{IDC_DCT, true, false, "DCT8", 0xF}, Ending::Ok, ForwardSetup{15, TRANSFORM_DCT}},
    {"the option box makes the FFT complex", std::nullopt, kFftAllLayers, {IDC_OPTION},
     Shown{IDC_FFT, true, true, "Complex", 0xF}, Ending::Ok, ForwardSetup{15, TRANSFORM_FFT_COMPLEX}},
    {"a second click on the option box undoes the first", std::nullopt, kFftAllLayers, {IDC_OPTION, IDC_OPTION},
     std::nullopt, Ending::Ok, ForwardSetup{15, TRANSFORM_FFT}},
    {"FFT to DCT keeps the option: complex becomes DCT8", ForwardSetup{15, TRANSFORM_FFT_COMPLEX},
     {IDC_FFT, true, true, "Complex", 0xF}, {IDC_DCT}, Shown{IDC_DCT, true, true, "DCT8", 0xF}, Ending::Ok,
     ForwardSetup{15, TRANSFORM_DCT8}},
    {"DCT8 to FFT gives the complex FFT", ForwardSetup{15, TRANSFORM_DCT8}, {IDC_DCT, true, true, "DCT8", 0xF},
     {IDC_FFT}, Shown{IDC_FFT, true, true, "Complex", 0xF}, Ending::Ok, ForwardSetup{15, TRANSFORM_FFT_COMPLEX}},
    {"FHT clears the option box", ForwardSetup{15, TRANSFORM_DCT8}, {IDC_DCT, true, true, "DCT8", 0xF}, {IDC_FHT},
     Shown{IDC_FHT, false, false, "", 0xF}, Ending::Ok, ForwardSetup{15, TRANSFORM_FHT}},
    {"back from FHT the option box starts unchecked", ForwardSetup{15, TRANSFORM_FHT},
     {IDC_FHT, false, false, "", 0xF}, {IDC_FFT}, Shown{IDC_FFT, true, false, "Complex", 0xF}, Ending::Ok,
     ForwardSetup{15, TRANSFORM_FFT}},
    {"the disabled option box cannot be clicked", ForwardSetup{15, TRANSFORM_FHT},
     {IDC_FHT, false, false, "", 0xF}, {IDC_OPTION}, Shown{IDC_FHT, false, false, "", 0xF}, Ending::Ok,
     ForwardSetup{15, TRANSFORM_FHT}},
    {"the pressed transform clicked again stays pressed", std::nullopt, kFftAllLayers, {IDC_FFT},
     kFftAllLayers, Ending::Ok, ForwardSetup{15, TRANSFORM_FFT}},
    {"Cancel after changes gives nothing", ForwardSetup{5, TRANSFORM_DCT}, {IDC_DCT, true, false, "DCT8", 0x5},
     {IDC_FHT, IDC_LAYER2}, std::nullopt, Ending::Cancel, std::nullopt},
    {"closing the window gives nothing", std::nullopt, kFftAllLayers, {IDC_OPTION}, std::nullopt, Ending::CloseBox,
     std::nullopt},
};

class ForwardDialog : public DialogTest, public ::testing::WithParamInterface<ForwardCase> {};

TEST_P(ForwardDialog, ShowsAndReturnsTheChoice) {
  const ForwardCase& c = GetParam();
  // The session runs during the SETUP_FUNC call below, while the case it refers to is still alive.
  ui_test::QueueDialogSession([&](DialogDriver& dialog) {
    EXPECT_EQ(dialog.Caption(), "Forward discrete transform setup dialog");
    ExpectShown(dialog, c.opening, "on opening");
    // A disabled control refuses the click.
    for (const int id : c.clicks) {
      // Asked before each click, because an earlier one may have changed it: choosing the FHT
      // disables the option box. Click must then return false.
      const bool enabled = dialog.State(id).enabled;
      EXPECT_EQ(dialog.Click(id), enabled);
    }
    if (c.afterClicks) ExpectShown(dialog, *c.afterClicks, "after the clicks");
    End(dialog, c.ending);
  });
  // Without a previous setup this is only a filler, and its address is not passed on.
  ForwardSetup previousSetup = c.previous.value_or(ForwardSetup{});
  SetupBlock previous{&previousSetup, sizeof previousSetup};
  // Taken before the call, so the later comparison shows whether the function wrote into the
  // caller's block.
  const ForwardSetup before = previousSetup;
  OwnedBlock block(ForwardTransform_SETUP_FUNC(c.previous ? &previous : nullptr));

  EXPECT_EQ(std::memcmp(&previousSetup, &before, sizeof before), 0) << "the previous block was changed";
  // Null is right exactly when the case expects no result. The assertion ends the test on a
  // mismatch, so the block and the expected result are both present when they are read below.
  ASSERT_EQ(block != nullptr, c.result.has_value());
  if (!block) return;
  // Checked before the copy, which reads a whole ForwardSetup from the block.
  ASSERT_EQ(+block->size, 8);
  ForwardSetup got;
  std::memcpy(&got, block->data, sizeof got);
  // The unary plus passes copies to EXPECT_EQ instead of references to the members.
  EXPECT_EQ(+got.layerMask, +c.result->layerMask);
  EXPECT_EQ(+got.kind, +c.result->kind);
}

// The test names come from the case names with each space or sign as an underscore, so the names
// must stay distinct after that change.
INSTANTIATE_TEST_SUITE_P(Cases, ForwardDialog, ::testing::ValuesIn(kCases), CaseName());

class ForwardSetupFunc : public DialogTest {};

TEST_F(ForwardSetupFunc, WithoutASessionTheDialogIsCancelled) {
  EXPECT_EQ(ForwardTransform_SETUP_FUNC(nullptr), nullptr);
}

// A block without room for both words, or without data, opens with the defaults.
TEST_F(ForwardSetupFunc, AShortPreviousBlockIsNotRead) {
  int32_t word = TRANSFORM_FHT;
  // The first block has four bytes where eight are needed. The second claims eight but has a null
  // pointer, so the size alone must not decide whether the data is read.
  for (SetupBlock previous : {SetupBlock{&word, sizeof word}, SetupBlock{nullptr, 8}}) {
    ui_test::QueueDialogSession([](DialogDriver& dialog) {
      ExpectShown(dialog, kFftAllLayers, "on opening");
      dialog.PressOk();
    });
    OwnedBlock block(ForwardTransform_SETUP_FUNC(&previous));
    ASSERT_NE(block, nullptr);
  }
}

TEST_F(ForwardSetupFunc, EveryAllocationFailureGivesNullAndLeavesNothing) {
  // SweepSetupAllocations presses OK in runs that reach the dialog and clears the session of a run
  // that does not. Two requests are expected of the run that succeeds.
  EXPECT_EQ(SweepSetupAllocations(ForwardTransform_SETUP_FUNC), 2);
}

}  // namespace
