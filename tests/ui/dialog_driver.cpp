// The dialog driver, written once against the window functions that both backends offer.
#include "ui/session_backend.h"

namespace ui_test {

// Finds the controls of one dialog by id and works them through window messages. Control is the
// gate for the methods that take an id: it gives null for a missing control and, where asked, for
// a disabled one, so the acting methods return false without sending anything. State accepts
// disabled controls, because tests look at those too.
HWND DialogDriver::Control(int id, bool mustBeEnabled) const {
  const HWND control = GetDlgItem(dialog_, id);
  if (control == nullptr || (mustBeEnabled && !IsWindowEnabled(control))) return nullptr;
  return control;
}

std::string DialogDriver::Caption() const {
  // Room for 255 characters and the NUL; a longer caption comes back cut.
  char text[256];
  GetWindowTextA(dialog_, text, sizeof text);
  return text;
}

// Asks the control every question; a control answers those of other kinds with 0.
ControlState DialogDriver::State(int id) const {
  ControlState state;
  const HWND control = Control(id, false);
  if (control == nullptr) return state;
  state.enabled = IsWindowEnabled(control) != FALSE;
  state.check = static_cast<int>(SendMessageA(control, BM_GETCHECK, 0, 0));
  char text[256];
  GetWindowTextA(control, text, sizeof text);
  state.text = text;
  state.position = static_cast<int>(SendMessageA(control, TBM_GETPOS, 0, 0));
  state.rangeMin = static_cast<int>(SendMessageA(control, TBM_GETRANGEMIN, 0, 0));
  state.rangeMax = static_cast<int>(SendMessageA(control, TBM_GETRANGEMAX, 0, 0));
  // Both start at 0, so a control that does not write through the pointers reports an empty
  // selection at 0.
  DWORD start = 0, end = 0;
  SendMessageA(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  state.selectionStart = static_cast<int>(start);
  state.selectionEnd = static_cast<int>(end);
  return state;
}

bool DialogDriver::Click(int id) {
  const HWND control = Control(id, true);
  if (control == nullptr) return false;
  SendMessageA(control, BM_CLICK, 0, 0);
  return true;
}

bool DialogDriver::SetText(int id, const std::string& text) {
  const HWND control = Control(id, true);
  return control != nullptr && SetWindowTextA(control, text.c_str()) != FALSE;
}

bool DialogDriver::Select(int id, int start, int end) {
  const HWND control = Control(id, true);
  if (control == nullptr) return false;
  // An end of -1 stands for the end of the text, so 0 and -1 select all of it.
  SendMessageA(control, EM_SETSEL, static_cast<WPARAM>(start), end);
  return true;
}

bool DialogDriver::Type(int id, const std::string& keys) {
  const HWND control = Control(id, true);
  if (control == nullptr) return false;
  // Without the cast a character above 127 could be sign-extended into a huge WPARAM.
  for (const char key : keys) SendMessageA(control, WM_CHAR, static_cast<unsigned char>(key), 1);
  return true;
}

bool DialogDriver::MoveSlider(int id, int position) {
  const HWND control = Control(id, true);
  if (control == nullptr) return false;
  // TBM_SETPOS tells the parent nothing, so the WM_HSCROLL messages of a drag follow by hand. The
  // position is set first, so that a handler asking the slider finds the new value.
  SendMessageA(control, TBM_SETPOS, TRUE, position);
  const LPARAM bar = reinterpret_cast<LPARAM>(control);
  SendMessageA(dialog_, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, static_cast<unsigned>(position)), bar);
  SendMessageA(dialog_, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), bar);
  return true;
}

void DialogDriver::Close() { SendMessageA(dialog_, WM_CLOSE, 0, 0); }

bool DialogDriver::Screenshot(const std::string& name) const { return backend::SaveScreenshot(dialog_, name); }

}  // namespace ui_test
