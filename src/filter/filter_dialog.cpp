// The filter's setup: a modal dialog with a slider, an edit and five presets for each of
// the two bounds, and the entry point that runs it and returns the bounds as a setup
// block.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/setup_blocks.h"
#include "vexlar/entry_points.h"
#include "res/dialog_ids.h"
#include "ui/dialog.h"

namespace {

// Slider units: 1 + 1024 f for the fraction f of the longest axis, up to about sqrt(3).
constexpr int kBoundMax = 1774;
constexpr int kPresetHalf = 513;
constexpr int kPresetOne = 1025;
constexpr int kPresetSqrt2 = 1449;
constexpr int kPresetSqrt3 = 1774;

// The caller sets m_low and m_high, runs DoModal and reads them back after IDOK.
class CFilterDialog : public CDialog {
 public:
  explicit CFilterDialog(CWnd* parent = nullptr) : CDialog(IDD_FILTER_SETUP, parent) {}
  ~CFilterDialog() override = default;

  int m_low = 0;
  int m_high = 0;
  CEdit m_lowEdit;
  CEdit m_highEdit;
  CSliderCtrl m_lowSlider;
  CSliderCtrl m_highSlider;

 protected:
  const MessageMap* GetMessageMap() const override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

 private:
  void OnChangeLowEdit() { TakeEditValue(m_lowEdit, m_lowSlider, m_low); }
  void OnChangeHighEdit() { TakeEditValue(m_highEdit, m_highSlider, m_high); }
  void OnHScroll(UINT code, UINT position, CWnd* scrollBar);
  void OnLowZero() { ApplyPreset(m_lowEdit, m_lowSlider, m_low, 0); }
  void OnLowHalf() { ApplyPreset(m_lowEdit, m_lowSlider, m_low, kPresetHalf); }
  void OnLowOne() { ApplyPreset(m_lowEdit, m_lowSlider, m_low, kPresetOne); }
  void OnLowSqrt2() { ApplyPreset(m_lowEdit, m_lowSlider, m_low, kPresetSqrt2); }
  void OnLowSqrt3() { ApplyPreset(m_lowEdit, m_lowSlider, m_low, kPresetSqrt3); }
  void OnHighZero() { ApplyPreset(m_highEdit, m_highSlider, m_high, 0); }
  void OnHighHalf() { ApplyPreset(m_highEdit, m_highSlider, m_high, kPresetHalf); }
  void OnHighOne() { ApplyPreset(m_highEdit, m_highSlider, m_high, kPresetOne); }
  void OnHighSqrt2() { ApplyPreset(m_highEdit, m_highSlider, m_high, kPresetSqrt2); }
  void OnHighSqrt3() { ApplyPreset(m_highEdit, m_highSlider, m_high, kPresetSqrt3); }

  void TakeEditValue(CEdit& edit, CSliderCtrl& slider, int& bound);
  void ApplyPreset(CEdit& edit, CSliderCtrl& slider, int& bound, int value);
};

void ShowValue(CEdit& edit, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  edit.SetWindowText(text);
}

void MoveSlider(CSliderCtrl& slider, int value) { SendMessageA(slider.m_hWnd, TBM_SETPOS, TRUE, value); }

int SliderPosition(CSliderCtrl& slider) { return static_cast<int>(SendMessageA(slider.m_hWnd, TBM_GETPOS, 0, 0)); }

const MessageMap* CFilterDialog::GetMessageMap() const {
  using D = CFilterDialog;
  static constexpr MessageMapEntry kEntries[] = {
      OnCommand<&D::OnChangeLowEdit>(EN_CHANGE, IDC_LOW_EDIT),
      OnCommand<&D::OnChangeHighEdit>(EN_CHANGE, IDC_HIGH_EDIT),
      OnHorizontalScroll<&D::OnHScroll>(),
      OnCommand<&D::OnLowZero>(BN_CLICKED, IDC_LOW_ZERO),
      OnCommand<&D::OnLowHalf>(BN_CLICKED, IDC_LOW_HALF),
      OnCommand<&D::OnLowOne>(BN_CLICKED, IDC_LOW_ONE),
      OnCommand<&D::OnLowSqrt2>(BN_CLICKED, IDC_LOW_SQRT2),
      OnCommand<&D::OnLowSqrt3>(BN_CLICKED, IDC_LOW_SQRT3),
      OnCommand<&D::OnHighZero>(BN_CLICKED, IDC_HIGH_ZERO),
      OnCommand<&D::OnHighHalf>(BN_CLICKED, IDC_HIGH_HALF),
      OnCommand<&D::OnHighOne>(BN_CLICKED, IDC_HIGH_ONE),
      OnCommand<&D::OnHighSqrt2>(BN_CLICKED, IDC_HIGH_SQRT2),
      OnCommand<&D::OnHighSqrt3>(BN_CLICKED, IDC_HIGH_SQRT3),
  };
  static constexpr MessageMap kMap = MakeMessageMap(kEntries);
  return &kMap;
}

void CFilterDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_LOW_EDIT, m_lowEdit);
  DDX_Control(dx, IDC_HIGH_EDIT, m_highEdit);
  DDX_Control(dx, IDC_LOW_SLIDER, m_lowSlider);
  DDX_Control(dx, IDC_HIGH_SLIDER, m_highSlider);
}

BOOL CFilterDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_lowSlider.SetRange(0, kBoundMax, TRUE);
  MoveSlider(m_lowSlider, m_low);
  ShowValue(m_lowEdit, m_low);
  m_highSlider.SetRange(0, kBoundMax, TRUE);
  MoveSlider(m_highSlider, m_high);
  ShowValue(m_highEdit, m_high);
  return TRUE;
}

// A typed value above the range loses its last digit; rewriting the edit reports the
// change again, so the shortening repeats until the value fits. The caret goes to the
// end of the four digits, where typing continues.
void CFilterDialog::TakeEditValue(CEdit& edit, CSliderCtrl& slider, int& bound) {
  char text[9];  // at most 8 characters: atoi cannot overflow
  edit.GetWindowText(text, sizeof text);
  int value = std::atoi(text);
  if (value > kBoundMax) {
    value /= 10;
    ShowValue(edit, value);
    SendMessageA(edit.m_hWnd, EM_SETSEL, 4, 4);
    SendMessageA(edit.m_hWnd, EM_SCROLLCARET, 0, 0);
  }
  if (value >= 0 && value <= kBoundMax) {
    MoveSlider(slider, value);
    bound = value;
  }
}

// Either slider moved: both rows follow their sliders.
void CFilterDialog::OnHScroll(UINT code, UINT position, CWnd* scrollBar) {
  m_low = SliderPosition(m_lowSlider);
  ShowValue(m_lowEdit, m_low);
  m_high = SliderPosition(m_highSlider);
  ShowValue(m_highEdit, m_high);
  CDialog::OnHScroll(code, position, scrollBar);
}

void CFilterDialog::ApplyPreset(CEdit& edit, CSliderCtrl& slider, int& bound, int value) {
  MoveSlider(slider, value);
  ShowValue(edit, value);
  bound = value;
}

}  // namespace

SetupBlock* VX_CALL Filter_SETUP_FUNC(SetupBlock* previous) noexcept {
  SetupBlock* block = NewSetupBlock(sizeof(FilterSetup));
  if (block == nullptr) return nullptr;
  FilterSetup initial{0, 0, 444};
  ReadPreviousSetup(previous, &initial, sizeof initial);

  CFilterDialog dialog;
  dialog.m_low = initial.low;
  dialog.m_high = initial.high;
  if (dialog.DoModal() != IDOK) {
    ReleaseSetupBlock(block);
    return nullptr;
  }
  // The host owns the reserved word; a new block starts it at 0.
  const FilterSetup chosen{0, dialog.m_low, dialog.m_high};
  std::memcpy(block->data, &chosen, sizeof chosen);
  return block;
}
