/*
 * Moves values between dialog controls and member variables, and dispatches window messages to
 * handlers. HandleMessage sends commands and scrolls through the table from GetMessageMap;
 * commands that match no entry fall back to OK and Cancel. OnInitDialog and OnOK run the same
 * DoDataExchange in opposite directions, with the CDataExchange record carrying the direction in
 * and the missing-control flag out.
 */
#include "ui/dialog.h"

namespace {

bool IsRadioButton(HWND control) {
  return control != nullptr && (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

// The controls of a radio group: from the first, in template order, up to the next
// control that starts a group.
template <typename Visit>
void ForEachRadioButton(HWND first, Visit visit) {
  int index = 0;
  for (HWND control = first; control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
    // The first control's own WS_GROUP is ignored, or the walk would end at once. A later control
    // with the style ends it, radio button or not.
    if (control != first && (static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & WS_GROUP) != 0) break;
    // Only radio buttons advance the index: radio, label, radio gives 0 and 1.
    if (IsRadioButton(control)) visit(control, index++);
  }
}

}  // namespace

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  control.m_hWnd = GetDlgItem(dx->dialog->m_hWnd, id);
  if (control.m_hWnd == nullptr) dx->complete = false;
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  const HWND first = GetDlgItem(dx->dialog->m_hWnd, id);
  if (first == nullptr) {
    dx->complete = false;
    return;
  }
  if (dx->saveAndValidate) {
    value = -1;
    ForEachRadioButton(first, [&](HWND button, int index) {
      if (SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    });
  } else {
    ForEachRadioButton(first, [&](HWND button, int index) {
      // Each button is set explicitly, so a value of -1, or one past the group, clears them all.
      SendMessageA(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    });
  }
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx{this, saveAndValidate != FALSE, true};
  DoDataExchange(&dx);
  return dx.complete ? TRUE : FALSE;
}

const MessageMap* CDialog::GetMessageMap() const {
  static constexpr MessageMap kNone{nullptr, 0};
  return &kNone;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A missing control keeps the dialog open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnHScroll(UINT, UINT, CWnd*) {}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      return RouteCommand(HIWORD(wParam), static_cast<int>(LOWORD(wParam))) ? TRUE : FALSE;
    case WM_HSCROLL:
      return RouteScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

bool CDialog::RouteCommand(UINT notification, int controlId) {
  const MessageMap* map = GetMessageMap();
  // Entries are searched before the OK and Cancel defaults, so an entry for IDOK with BN_CLICKED
  // replaces OnOK; the first match wins.
  for (size_t i = 0; i < map->count; ++i) {
    const MessageMapEntry& entry = map->entries[i];
    if (entry.message == WM_COMMAND && entry.notification == notification && entry.controlId == controlId) {
      entry.onCommand(*this);
      return true;
    }
  }
  if (notification != BN_CLICKED) return false;
  if (controlId == IDOK) {
    OnOK();
    return true;
  }
  if (controlId == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

bool CDialog::RouteScroll(UINT code, UINT position, HWND scrollBar) {
  const MessageMap* map = GetMessageMap();
  for (size_t i = 0; i < map->count; ++i) {
    const MessageMapEntry& entry = map->entries[i];
    if (entry.message == WM_HSCROLL) {
      // The entry names no control: scrolls from every bar reach the first WM_HSCROLL entry, and
      // the handler tells them apart by `bar`, which lives only for this call.
      CWnd bar(scrollBar);
      entry.onScroll(*this, code, position, &bar);
      return true;
    }
  }
  return false;
}
