// Windows and controls as the dialogs see them: a wrapper of a window handle with the
// text and enable operations, and the three control kinds that the dialogs bind.
#pragma once

#include "ui/win_api.h"

class CWnd {
 public:
  CWnd() = default;
  explicit CWnd(HWND window) : m_hWnd(window) {}
  virtual ~CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  void SetWindowText(const char* text);
  // Copies at most `maxCount` - 1 characters and a NUL; returns the characters copied.
  int GetWindowText(char* buffer, int maxCount) const;
  // Returns non-zero when the window was disabled before.
  BOOL EnableWindow(BOOL enable = TRUE);

  HWND m_hWnd = nullptr;
};

class CButton : public CWnd {};

class CEdit : public CWnd {};

class CSliderCtrl : public CWnd {
 public:
  void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
};
