// The forward transform's setup: a modal dialog that chooses the transform and the
// layers, and the entry point that runs it and returns the choice as a setup block.
#include <cstring>

#include "frame/setup_blocks.h"
#include "vexlar/entry_points.h"
#include "res/dialog_ids.h"
#include "ui/dialog.h"

namespace {

// The dialog's whole contract is m_layerMask, m_kind and the modal result: the caller
// sets both members, runs DoModal and reads them back after IDOK.
class CForwardTransformDialog : public CDialog {
 public:
  explicit CForwardTransformDialog(CWnd* parent = nullptr) : CDialog(IDD_FORWARD_SETUP, parent) {}
  ~CForwardTransformDialog() override = default;

  int m_layerMask = 0;  // bit i: layer i + 1
  int m_kind = TRANSFORM_FFT;  // TransformKind
  CButton m_optionBox;
  CButton m_layerBox4;
  CButton m_layerBox3;
  CButton m_layerBox2;
  CButton m_layerBox1;
  int m_transformIndex = -1;  // pressed radio button: 0 FFT, 1 DCT, 2 FHT, -1 none

 protected:
  const MessageMap* GetMessageMap() const override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

 private:
  void OnLayer1Clicked() { m_layerMask ^= 1; }
  void OnLayer2Clicked() { m_layerMask ^= 2; }
  void OnLayer3Clicked() { m_layerMask ^= 4; }
  void OnLayer4Clicked() { m_layerMask ^= 8; }
  void OnOptionClicked() { m_kind ^= 1; }
  void OnTransformChanged();
  bool OptionChecked() const;
  void SetOptionCheck(bool checked);
};

const MessageMap* CForwardTransformDialog::GetMessageMap() const {
  using D = CForwardTransformDialog;
  static constexpr MessageMapEntry kEntries[] = {
      OnCommand<&D::OnLayer1Clicked>(BN_CLICKED, IDC_LAYER1),
      OnCommand<&D::OnLayer2Clicked>(BN_CLICKED, IDC_LAYER2),
      OnCommand<&D::OnLayer3Clicked>(BN_CLICKED, IDC_LAYER3),
      OnCommand<&D::OnLayer4Clicked>(BN_CLICKED, IDC_LAYER4),
      OnCommand<&D::OnOptionClicked>(BN_CLICKED, IDC_OPTION),
      OnCommand<&D::OnTransformChanged>(BN_CLICKED, IDC_FFT),
      OnCommand<&D::OnTransformChanged>(BN_CLICKED, IDC_DCT),
      OnCommand<&D::OnTransformChanged>(BN_CLICKED, IDC_FHT),
  };
  static constexpr MessageMap kMap = MakeMessageMap(kEntries);
  return &kMap;
}

void CForwardTransformDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_OPTION, m_optionBox);
  DDX_Control(dx, IDC_LAYER4, m_layerBox4);
  DDX_Control(dx, IDC_LAYER3, m_layerBox3);
  DDX_Control(dx, IDC_LAYER2, m_layerBox2);
  DDX_Control(dx, IDC_LAYER1, m_layerBox1);
  DDX_Radio(dx, IDC_FFT, m_transformIndex);
}

bool CForwardTransformDialog::OptionChecked() const {
  return SendMessageA(m_optionBox.m_hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CForwardTransformDialog::SetOptionCheck(bool checked) {
  SendMessageA(m_optionBox.m_hWnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The option box is the one variant switch of the chosen transform: "Complex" for the
// FFT, "DCT8" for the DCT, nothing for the Hartley transform.
void CForwardTransformDialog::OnTransformChanged() {
  UpdateData(TRUE);
  switch (m_transformIndex) {
    case 0:
      m_optionBox.EnableWindow(TRUE);
      m_optionBox.SetWindowText("Complex");
      m_kind = OptionChecked() ? TRANSFORM_FFT_COMPLEX : TRANSFORM_FFT;
      break;
    case 1:
      m_optionBox.EnableWindow(TRUE);
      m_optionBox.SetWindowText("DCT8");
      m_kind = OptionChecked() ? TRANSFORM_DCT8 : TRANSFORM_DCT;
      break;
    case 2:
      m_optionBox.EnableWindow(FALSE);
      m_optionBox.SetWindowText("");
      SetOptionCheck(false);
      m_kind = TRANSFORM_FHT;
      break;
    default:  // no transform chosen: the kind stays as given
      break;
  }
}

// The transform button that a setup's kind presses: 0 FFT, 1 DCT, 2 FHT, -1 none.
int TransformIndexOf(int kind) {
  switch (kind) {
    case TRANSFORM_FFT:
    case TRANSFORM_FFT_COMPLEX: return 0;
    case TRANSFORM_DCT:
    case TRANSFORM_DCT8: return 1;
    case TRANSFORM_FHT: return 2;
    default: return -1;
  }
}

BOOL CForwardTransformDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_transformIndex = TransformIndexOf(m_kind);
  SetOptionCheck(m_kind == TRANSFORM_FFT_COMPLEX || m_kind == TRANSFORM_DCT8);
  CButton* const layerBoxes[] = {&m_layerBox1, &m_layerBox2, &m_layerBox3, &m_layerBox4};
  for (int layer = 0; layer < 4; ++layer)
    if ((m_layerMask & (1 << layer)) != 0) SendMessageA(layerBoxes[layer]->m_hWnd, BM_SETCHECK, BST_CHECKED, 0);
  UpdateData(FALSE);
  // The option box's caption and state, and the kind, follow the pressed transform; an
  // unknown kind presses none and keeps the template's option box.
  OnTransformChanged();
  return TRUE;
}

}  // namespace

SetupBlock* VX_CALL ForwardTransform_SETUP_FUNC(SetupBlock* previous) noexcept {
  SetupBlock* block = NewSetupBlock(sizeof(ForwardSetup));
  if (block == nullptr) return nullptr;
  ForwardSetup initial{15, TRANSFORM_FFT};
  ReadPreviousSetup(previous, &initial, sizeof initial);

  CForwardTransformDialog dialog;
  dialog.m_layerMask = static_cast<int>(initial.layerMask);
  dialog.m_kind = initial.kind;
  if (dialog.DoModal() != IDOK) {
    ReleaseSetupBlock(block);
    return nullptr;
  }
  const ForwardSetup chosen{static_cast<uint32_t>(dialog.m_layerMask), dialog.m_kind};
  std::memcpy(block->data, &chosen, sizeof chosen);
  return block;
}
