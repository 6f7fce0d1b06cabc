// The dialog templates as the system builds them (Windows only): every control of the
// layout table in template order with its id, class, style, text and place, the
// dialog's caption, size, style and font, the template format; then the same dialogs
// shown by the library itself, loaded by file name as a host loads it.
#include <cstring>
#include <string>

#include "library/library_loader.h"
#include "res/dialog_ids.h"
#include "ui/dialog_table.h"
#include "ui/dialog_test.h"
#include "vexlar/entry_points.h"

namespace {

using ui_test::DialogDriver;

std::wstring FromCodePage1252(const char* text) {
  wchar_t wide[256] = {};
  MultiByteToWideChar(1252, 0, text, -1, wide, 256);
  return wide;
}

std::wstring WideText(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// Place and size are converted apart, as the dialog manager does.
RECT DialogUnits(HWND dialog, int x, int y, int width, int height) {
  RECT r{x, y, width, height};
  MapDialogRect(dialog, &r);
  return RECT{r.left, r.top, r.left + r.right, r.top + r.bottom};
}

void ExpectRect(const RECT& got, const RECT& expected) {
  EXPECT_EQ(got.left, expected.left);
  EXPECT_EQ(got.top, expected.top);
  EXPECT_EQ(got.right, expected.right);
  EXPECT_EQ(got.bottom, expected.bottom);
}

// Style bits that the system changes on its own: a radio group keeps its tab stop on the
// checked button only, and an edit takes its border out of the style to draw it itself.
DWORD VariableStyle(const ControlLayout& control) {
  if (std::strcmp(control.className, "Edit") == 0) return WS_BORDER;
  const DWORD type = control.style & BS_TYPEMASK;
  if (std::strcmp(control.className, "Button") == 0 && (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON))
    return WS_TABSTOP;
  return 0;
}

void ExpectDialogMatches(HWND dialog, const DialogLayout& layout) {
  EXPECT_EQ(WideText(dialog), FromCodePage1252(layout.caption));
  const DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
  EXPECT_EQ(style & layout.style, layout.style) << std::hex << style;
  RECT client;
  GetClientRect(dialog, &client);
  ExpectRect(client, DialogUnits(dialog, 0, 0, layout.width, layout.height));

  LOGFONTA font{};
  ASSERT_NE(GetObjectA(reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font, &font), 0);
  EXPECT_STREQ(font.lfFaceName, layout.font);
  const HDC screen = GetDC(nullptr);
  EXPECT_EQ(font.lfHeight, -MulDiv(layout.points, GetDeviceCaps(screen, LOGPIXELSY), 72));
  ReleaseDC(nullptr, screen);

  size_t index = 0;
  for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
    ASSERT_LT(index, layout.controlCount) << "more controls than the layout has";
    const ControlLayout& expected = layout.controls[index++];
    SCOPED_TRACE(testing::Message() << "control " << index << " id " << expected.id);
    EXPECT_EQ(static_cast<int16_t>(GetDlgCtrlID(control)), expected.id);
    char className[64];
    GetClassNameA(control, className, sizeof className);
    EXPECT_EQ(_stricmp(className, expected.className), 0) << className;
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & ~VariableStyle(expected),
              expected.style & ~VariableStyle(expected));
    if (std::strcmp(expected.className, "Edit") != 0) {  // the dialog fills its edits
      EXPECT_EQ(WideText(control), FromCodePage1252(expected.text));
    }
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    ExpectRect(place, DialogUnits(dialog, expected.x, expected.y, expected.width, expected.height));
  }
  EXPECT_EQ(index, layout.controlCount);
}

// The first words of a template tell the extended form (version 1, signature 0xFFFF).
bool IsExtendedTemplate(int id) {
  const HMODULE program = GetModuleHandleA(nullptr);
  const HRSRC resource = FindResourceA(program, MAKEINTRESOURCEA(id), RT_DIALOG);
  if (resource == nullptr) return false;
  const auto* words = static_cast<const WORD*>(LockResource(LoadResource(program, resource)));
  return words != nullptr && words[0] == 1 && words[1] == 0xFFFF;
}

class DialogTemplates : public DialogTest {};

TEST_F(DialogTemplates, TheWindowsMatchTheLayouts) {
  for (const int id : {IDD_FORWARD_SETUP, IDD_FILTER_SETUP}) {
    SCOPED_TRACE(id);
    const DialogLayout* layout = FindDialogLayout(id);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(IsExtendedTemplate(id), layout->extended);
    ui_test::QueueDialogSession([&](DialogDriver& dialog) {
      ExpectDialogMatches(dialog.Window(), *layout);
      EXPECT_TRUE(dialog.Screenshot(id == IDD_FORWARD_SETUP ? "forward_setup_dialog" : "filter_setup_dialog"));
      dialog.PressCancel();
    });
    EXPECT_EQ(id == IDD_FORWARD_SETUP ? ForwardTransform_SETUP_FUNC(nullptr) : Filter_SETUP_FUNC(nullptr), nullptr);
  }
}

TEST_F(DialogTemplates, TheUnitLabelShowsThePilcrow) {
  ui_test::QueueDialogSession([](DialogDriver& dialog) {
    int labels = 0;
    for (HWND control = GetWindow(dialog.Window(), GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT))
      labels += WideText(control) == L"x \u00B6";
    EXPECT_EQ(labels, 2);
    dialog.PressCancel();
  });
  EXPECT_EQ(Filter_SETUP_FUNC(nullptr), nullptr);
}

TEST_F(DialogTemplates, TheLibraryShowsItsOwnDialogs) {
  LibraryHandle library;
  ASSERT_TRUE(library.Open(LibraryHandle::BesideExecutable())) << library.error();
  const auto forwardSetup = Resolve<VxSetupFunc>(library, "ForwardTransform_SETUP_FUNC");
  const auto filterSetup = Resolve<VxSetupFunc>(library, "Filter_SETUP_FUNC");
  const auto freeSetup = Resolve<VxFreeSetupDataFunc>(library, "ForwardTransform_FREE_SETUP_DATA");
  ASSERT_TRUE(forwardSetup != nullptr && filterSetup != nullptr && freeSetup != nullptr);

  ui_test::QueueDialogSession([](DialogDriver& dialog) {
    EXPECT_TRUE(dialog.Click(IDC_FHT));
    EXPECT_TRUE(dialog.Screenshot("forward_setup_dialog_fht"));
    dialog.PressOk();
  });
  SetupBlock* forward = forwardSetup(nullptr);
  ASSERT_NE(forward, nullptr);
  ForwardSetup chosen;
  std::memcpy(&chosen, forward->data, sizeof chosen);
  EXPECT_EQ(+chosen.kind, TRANSFORM_FHT);
  EXPECT_EQ(freeSetup(forward), 1);

  ui_test::QueueDialogSession([](DialogDriver& dialog) {
    EXPECT_TRUE(dialog.Click(IDC_LOW_HALF));
    EXPECT_TRUE(dialog.MoveSlider(IDC_HIGH_SLIDER, 1200));
    EXPECT_TRUE(dialog.Screenshot("filter_setup_dialog_moved"));
    dialog.PressOk();
  });
  SetupBlock* filter = filterSetup(nullptr);
  ASSERT_NE(filter, nullptr);
  FilterSetup bounds;
  std::memcpy(&bounds, filter->data, sizeof bounds);
  EXPECT_EQ(+bounds.low, 513);
  EXPECT_EQ(+bounds.high, 1200);
  EXPECT_EQ(freeSetup(filter), 1);
}

}  // namespace
