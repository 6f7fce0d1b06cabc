// The modal run of a dialog on Windows: the system's dialog manager builds the dialog
// from the template in the module that holds this code (the library, or a program
// linked with its sources) and runs the modal loop.
#include "ui/dialog.h"

namespace {

HINSTANCE ModuleOfThisCode() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ModuleOfThisCode), &module);
  return module;
}

// Hands the dialog window's messages to the dialog object, which WM_INITDIALOG brings.
INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    reinterpret_cast<CDialog*>(lParam)->m_hWnd = window;
  }
  CDialog* dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrA(window, DWLP_USER));
  return dialog != nullptr ? dialog->HandleMessage(message, wParam, lParam) : FALSE;
}

}  // namespace

INT_PTR CDialog::DoModal() {
  // The trackbar class; registering it again is harmless and needs no load-time work.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  const HWND parent = m_parent != nullptr ? m_parent->m_hWnd : nullptr;
  const INT_PTR result = DialogBoxParamA(ModuleOfThisCode(), MAKEINTRESOURCEA(m_templateId), parent,
                                         DialogProcedure, reinterpret_cast<LPARAM>(this));
  m_hWnd = nullptr;
  return result;
}
