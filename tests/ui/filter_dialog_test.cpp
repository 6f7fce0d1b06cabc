// The filter's setup dialog, driven as a user drives it, on the headless backend and on
// real windows. The upper row (slider, edit, presets) sets the low bound, the lower row
// the high bound.
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "vexlar/entry_points.h"
#include "res/dialog_ids.h"
#include "ui/dialog_test.h"

namespace {

using ui_test::DialogDriver;

// Runs Filter_SETUP_FUNC with a queued session that works the dialog from inside that call, then
// compares the returned block with the expected bounds. A row pairs the slider and the edit that
// show one bound; both are checked, since they can differ, as when an empty edit goes with a
// slider at 0. Through the cases runs one rule: a number above 1774 in an edit loses digits from
// its end until it fits, while a slider stops at the end of its range. Low may exceed high.
struct Row {
  int slider;
  int edit;
};
constexpr Row kLow{IDC_LOW_SLIDER, IDC_LOW_EDIT};
constexpr Row kHigh{IDC_HIGH_SLIDER, IDC_HIGH_EDIT};

void ExpectRow(DialogDriver& dialog, Row row, int position, const std::string& text) {
  EXPECT_EQ(dialog.State(row.slider).position, position);
  EXPECT_EQ(dialog.State(row.edit).text, text);
}

// Selects the edit's text and types over it.
void TypeOver(DialogDriver& dialog, Row row, const std::string& keys) {
  EXPECT_TRUE(dialog.Select(row.edit, 0, -1));
  EXPECT_TRUE(dialog.Type(row.edit, keys));
}

struct Bounds {
  int low;
  int high;
};

struct FilterCase {
  const char* name;
  // Without a value the function gets a null pointer instead of a block.
  std::optional<Bounds> previous;
  std::function<void(DialogDriver&)> act;
  Ending ending;
  std::optional<Bounds> result;  // none: cancelled
};

// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

const FilterCase kCases[] = {
    {"opens at 0 and 444 without a previous block", std::nullopt,
     [](DialogDriver& d) {
       EXPECT_EQ(d.Caption(), "Frequency filter setting");
       ExpectRow(d, kLow, 0, "0");
       ExpectRow(d, kHigh, 444, "444");
       for (const Row row : {kLow, kHigh}) {
         EXPECT_EQ(d.State(row.slider).rangeMin, 0);
         EXPECT_EQ(d.State(row.slider).rangeMax, 1774);
       }
     },
     Ending::Ok, Bounds{0, 444}},
    {"a previous block pre-fills both rows", Bounds{100, 900},
     [](DialogDriver& d) {
       ExpectRow(d, kLow, 100, "100");
       ExpectRow(d, kHigh, 900, "900");
     },
     Ending::Ok, Bounds{100, 900}},
    {"typing 2000 leaves 200 with the caret at the end", std::nullopt,
     [](DialogDriver& d) {
       // 200 fits, but the fourth digit would make 2000, above 1774, so it is dropped again.
       TypeOver(d, kLow, "2000");
       ExpectRow(d, kLow, 200, "200");
       EXPECT_EQ(d.State(kLow.edit).selectionStart, 3);
       EXPECT_EQ(d.State(kLow.edit).selectionEnd, 3);
     },
     Ending::Ok, Bounds{200, 444}},
    {"typing 99999 leaves 999", std::nullopt,
     [](DialogDriver& d) {
       // The fourth and the fifth 9 each make 9999, which is too large, so each is dropped in
       // turn.
       TypeOver(d, kHigh, "99999");
       ExpectRow(d, kHigh, 999, "999");
     },
     Ending::Ok, Bounds{0, 999}},
    {"pasting a long number drops digits until it fits", std::nullopt,
     [](DialogDriver& d) {
       // The whole text arrives at once, so several digits go: 12345 is still above 1774, 1234 is
       // the first that fits.
       d.SetText(kHigh.edit, "123456789");
       ExpectRow(d, kHigh, 1234, "1234");
     },
     Ending::Ok, Bounds{0, 1234}},
    {"typing 1774 moves the slider to its end", std::nullopt,
     [](DialogDriver& d) {
       TypeOver(d, kLow, "1774");
       ExpectRow(d, kLow, 1774, "1774");
     },
     Ending::Ok, Bounds{1774, 444}},
    {"after shortening, typing goes on behind the fourth digit", std::nullopt,
     [](DialogDriver& d) {
       TypeOver(d, kLow, "17745");
       ExpectRow(d, kLow, 1774, "1774");
       EXPECT_EQ(d.State(kLow.edit).selectionStart, 4);
       // The caret stands behind the fourth digit, so the 3 makes 17743, which is cut back to
       // 1774. A caret left at the start would give another number.
       d.Type(kLow.edit, "3");
       ExpectRow(d, kLow, 1774, "1774");
     },
     Ending::Ok, Bounds{1774, 444}},
    {"clearing an edit sets its bound and slider to 0", Bounds{300, 900},
     [](DialogDriver& d) {
       // A backspace over the selection empties the low edit by keyboard; the high edit is emptied
       // by setting its text. Both ways must give 0 while the edit stays blank.
       TypeOver(d, kLow, "\b");
       d.SetText(kHigh.edit, "");
       ExpectRow(d, kLow, 0, "");
       ExpectRow(d, kHigh, 0, "");
     },
     Ending::Ok, Bounds{0, 0}},
    {"the edits take digits only", std::nullopt,
     [](DialogDriver& d) {
       // The letter, the sign and the point are refused, which leaves 1 and 2.
       TypeOver(d, kLow, "1a-2.");
       ExpectRow(d, kLow, 12, "12");
     },
     Ending::Ok, Bounds{12, 444}},
    {"a pasted negative value is ignored", Bounds{300, 900},
     [](DialogDriver& d) {
       // SetText bypasses the check on typed characters, so the sign gets in. The text stays as
       // pasted while slider and bound keep 300.
       d.SetText(kLow.edit, "-5");
       ExpectRow(d, kLow, 300, "-5");
     },
     Ending::Ok, Bounds{300, 900}},
    {"moving a slider refreshes both rows", std::nullopt,
     [](DialogDriver& d) {
       // The pasted text leaves the high bound at 444. Moving the other row's slider then rewrites
       // this edit from the bound, which replaces \"-3\".
       d.SetText(kHigh.edit, "-3");
       d.MoveSlider(kLow.slider, 700);
       ExpectRow(d, kLow, 700, "700");
       ExpectRow(d, kHigh, 444, "444");
     },
     Ending::Ok, Bounds{700, 444}},
    {"a slider stops at the ends of its range", std::nullopt,
     [](DialogDriver& d) {
       d.MoveSlider(kHigh.slider, 5000);
       ExpectRow(d, kHigh, 1774, "1774");
       d.MoveSlider(kHigh.slider, -20);
       ExpectRow(d, kHigh, 0, "0");
     },
     Ending::Ok, Bounds{0, 0}},
    {"the lower row's 2^0.5 sets the high bound to 1449", std::nullopt,
     [](DialogDriver& d) {
       d.Click(IDC_HIGH_SQRT2);
       ExpectRow(d, kHigh, 1449, "1449");
       ExpectRow(d, kLow, 0, "0");
     },
     Ending::Ok, Bounds{0, 1449}},
    {"a low bound above the high one is kept for band-stop", std::nullopt,
     [](DialogDriver& d) {
       d.Click(IDC_LOW_ONE);
       d.Click(IDC_HIGH_HALF);
     },
     Ending::Ok, Bounds{1025, 513}},
    {"an out-of-range previous low bound is shortened, a negative one kept", Bounds{5000, -1},
     [](DialogDriver& d) {
       // 5000 loses one digit and becomes 500, in the result too. The -1 is shown as it is with
       // the slider at 0, and comes back unchanged.
       ExpectRow(d, kLow, 500, "500");
       ExpectRow(d, kHigh, 0, "-1");
     },
     Ending::Ok, Bounds{500, -1}},
    {"Cancel gives nothing", Bounds{300, 900},
     [](DialogDriver& d) {
       // The change comes first, to show that Cancel discards it.
       d.Click(IDC_LOW_SQRT3);
     },
     Ending::Cancel, std::nullopt},
    {"closing the window gives nothing", std::nullopt,
     [](DialogDriver& d) {
       d.MoveSlider(kLow.slider, 20);
     },
     Ending::CloseBox, std::nullopt},
};

// The block as the host reads it: the reserved word, low and high at offsets 0, 4, 8.
struct Words {
  int32_t at[3];
};

Words ReadWords(const SetupBlock& block) {
  Words words;
  // Copying the bytes avoids reading the block through a pointer of another type. The caller
  // checks the size first where it is in doubt.
  std::memcpy(words.at, block.data, sizeof words.at);
  return words;
}

// Each case gets a fresh fixture, so leftover sessions and unreleased blocks are reported against
// the case that caused them.
class FilterDialog : public DialogTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterDialog, ShowsAndReturnsTheBounds) {
  const FilterCase& c = GetParam();
  ui_test::QueueDialogSession([&](DialogDriver& dialog) {
    c.act(dialog);
    End(dialog, c.ending);
  });
  // The 77 in the reserved word is a marker: the result must hold 0 there, so a copy of the
  // previous block would be noticed.
  const int32_t previousWords[3] = {77, c.previous ? c.previous->low : 0, c.previous ? c.previous->high : 0};
  int32_t previousData[3];
  std::memcpy(previousData, previousWords, sizeof previousData);
  SetupBlock previous{previousData, sizeof previousData};
  OwnedBlock block(Filter_SETUP_FUNC(c.previous ? &previous : nullptr));

  EXPECT_EQ(std::memcmp(previousData, previousWords, sizeof previousData), 0) << "the previous block was changed";
  // A null block must go with a case that expects none; past this line the two agree, so the early
  // return covers the cancelled cases alone.
  ASSERT_EQ(block != nullptr, c.result.has_value());
  if (!block) return;
  ASSERT_EQ(+block->size, 12);
  const Words got = ReadWords(*block);
  EXPECT_EQ(got.at[0], 0) << "reserved";
  EXPECT_EQ(got.at[1], c.result->low);
  EXPECT_EQ(got.at[2], c.result->high);
}

// CaseName turns spaces and punctuation into underscores, so names that differ only in those would
// collide.
INSTANTIATE_TEST_SUITE_P(Cases, FilterDialog, ::testing::ValuesIn(kCases), CaseName());

class FilterSetupFunc : public DialogTest {};

TEST_F(FilterSetupFunc, EveryPresetSetsItsOwnRow) {
  struct Preset {
    int button;
    Row row;
    int value;
  };
  // The order matters for the end of the test: the last low preset gives 0 and the last high one
  // 513, and these are the bounds the block must hold.
  const Preset presets[] = {
      {IDC_LOW_SQRT3, kLow, 1774},  {IDC_LOW_SQRT2, kLow, 1449},   {IDC_LOW_ONE, kLow, 1025},
      {IDC_LOW_HALF, kLow, 513},    {IDC_LOW_ZERO, kLow, 0},       {IDC_HIGH_SQRT3, kHigh, 1774},
      {IDC_HIGH_SQRT2, kHigh, 1449}, {IDC_HIGH_ONE, kHigh, 1025},  {IDC_HIGH_ZERO, kHigh, 0},
      {IDC_HIGH_HALF, kHigh, 513},
  };
  ui_test::QueueDialogSession([&](DialogDriver& dialog) {
    for (const Preset& preset : presets) {
      SCOPED_TRACE(preset.button);
      const Row other = preset.row.edit == kLow.edit ? kHigh : kLow;
      // Read before the click, to show that a preset leaves the other row's text alone.
      const ui_test::ControlState otherBefore = dialog.State(other.edit);
      EXPECT_TRUE(dialog.Click(preset.button));
      ExpectRow(dialog, preset.row, preset.value, std::to_string(preset.value));
      EXPECT_EQ(dialog.State(other.edit).text, otherBefore.text);
    }
    dialog.PressOk();
  });
  OwnedBlock block(Filter_SETUP_FUNC(nullptr));
  ASSERT_NE(block, nullptr);
  const Words got = ReadWords(*block);
  EXPECT_EQ(got.at[1], 0);
  EXPECT_EQ(got.at[2], 513);
}

TEST_F(FilterSetupFunc, WithoutASessionTheDialogIsCancelled) { EXPECT_EQ(Filter_SETUP_FUNC(nullptr), nullptr); }

// A block without room for both bounds, or without data, opens with the defaults.
TEST_F(FilterSetupFunc, APreviousBlockTooShortForTheBoundsIsNotRead) {
  // Eight bytes where the bounds need twelve. The 700 is present but must not show up, so a short
  // block is ignored as a whole. The second block claims twelve bytes and has no data.
  int32_t words[2] = {0, 700};  // the reserved word and the low bound only
  for (SetupBlock previous : {SetupBlock{words, sizeof words}, SetupBlock{nullptr, 12}}) {
    ui_test::QueueDialogSession([](DialogDriver& dialog) {
      ExpectRow(dialog, kLow, 0, "0");
      ExpectRow(dialog, kHigh, 444, "444");
      dialog.PressOk();
    });
    OwnedBlock block(Filter_SETUP_FUNC(&previous));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ReadWords(*block).at[2], 444);
  }
}

TEST_F(FilterSetupFunc, EveryAllocationFailureGivesNullAndLeavesNothing) {
  // A successful run is expected to make two allocation requests; a change in that number fails
  // here.
  EXPECT_EQ(SweepSetupAllocations(Filter_SETUP_FUNC), 2);
}

}  // namespace
