/*
 * Forwards the wrappers' calls to the window functions for the handle they hold; SetRange packs
 * both limits into one LPARAM, so only their low 16 bits survive.
 */
#include "ui/window.h"

void CWnd::SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }

int CWnd::GetWindowText(char* buffer, int maxCount) const { return ::GetWindowTextA(m_hWnd, buffer, maxCount); }

BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw) {
  SendMessageA(m_hWnd, TBM_SETRANGE, static_cast<WPARAM>(redraw),
               MAKELPARAM(static_cast<unsigned>(minimum), static_cast<unsigned>(maximum)));
}
