// The modal run of a dialog on the headless backend: its windows are built from the
// dialog layout, initialised, handed to the session and closed.
#include "ui/dialog_table.h"
#include "ui/dialog.h"
#include "ui/headless_session.h"
#include "ui/headless_window.h"

INT_PTR CDialog::DoModal() {
  const DialogLayout* layout = FindDialogLayout(m_templateId);
  HeadlessDialogWindows windows;
  if (layout == nullptr || !windows.Build(*layout, this)) return -1;
  m_hWnd = windows.Dialog();
  SendMessageA(m_hWnd, WM_INITDIALOG, 0, 0);
  if (IsWindowVisible(m_hWnd)) RunHeadlessDialogSession(m_hWnd);
  if (IsWindowVisible(m_hWnd)) SendMessageA(m_hWnd, WM_CLOSE, 0, 0);
  const HeadlessWindow& dialog = *windows.Dialog();
  const INT_PTR result = dialog.ended ? dialog.result : IDCANCEL;
  m_hWnd = nullptr;
  return result;
}
