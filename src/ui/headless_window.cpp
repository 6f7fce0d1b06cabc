/*
 * Imitates the part of the Windows window API that the dialogs use, on plain records instead of
 * real windows. HeadlessDialogWindows::Build links one dialog and its controls from a layout; the
 * other calls read or change those records through HWND, which here points straight at a
 * HeadlessWindow. SendMessageA picks the handler by window kind, and Notify carries control
 * changes back to the parent and its CDialog. All of it runs inside the call, so a handler may
 * send further messages before the first one returns.
 */
#include "ui/headless_window.h"

#include <algorithm>
#include <cstring>

#include "ui/dialog.h"

namespace {

WindowKind ButtonKind(DWORD style) {
  // The type is a number in the masked bits, not a set of flags, so it is compared as a whole;
  // default push buttons and unlisted types share the last case.
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
      return WindowKind::CheckBox;
    case BS_AUTOCHECKBOX:
      return WindowKind::AutoCheckBox;
    case BS_RADIOBUTTON:
      return WindowKind::RadioButton;
    case BS_AUTORADIOBUTTON:
      return WindowKind::AutoRadioButton;
    case BS_GROUPBOX:
      return WindowKind::GroupBox;
    default:
      return WindowKind::PushButton;
  }
}

// Class names are compared with exact case, and an unknown one becomes Static, which answers only
// text messages.
WindowKind KindOf(const ControlLayout& control) {
  const auto is = [&](const char* name) { return std::strcmp(control.className, name) == 0; };
  if (is("Button")) return ButtonKind(control.style);
  if (is("Edit")) return WindowKind::Edit;
  if (is("msctls_trackbar32")) return WindowKind::Trackbar;
  return WindowKind::Static;
}

bool IsCheckable(const HeadlessWindow& w) {
  return w.kind == WindowKind::CheckBox || w.kind == WindowKind::AutoCheckBox || w.kind == WindowKind::RadioButton ||
         w.kind == WindowKind::AutoRadioButton;
}

bool IsRadio(const HeadlessWindow& w) {
  return w.kind == WindowKind::RadioButton || w.kind == WindowKind::AutoRadioButton;
}

int TextLength(const HeadlessWindow& w) { return static_cast<int>(std::strlen(w.text)); }

void StoreText(HeadlessWindow& w, const char* text) {
  const size_t length = std::min(std::strlen(text), HeadlessWindow::kTextChars - 1);
  std::memcpy(w.text, text, length);
  w.text[length] = '\0';
}

void Notify(HeadlessWindow& control, UINT notification) {
  if (control.parent == nullptr) return;
  // The id goes in the low word and the notification in the high word, which is how
  // CDialog::HandleMessage takes them apart.
  SendMessageA(control.parent, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(control.id), notification),
               reinterpret_cast<LPARAM>(&control));
}

// An automatic radio button unchecks the other radio buttons of its group, the controls
// from the last group start up to the next one.
void CheckWithinGroup(HeadlessWindow& button) {
  HeadlessWindow* groupStart = button.parent->firstChild;
  // Finds the last group start before the button, or the first control when there is none. With
  // controls A (group), B, C (group), D, clicking D moves the start to C, so A and B keep their
  // state.
  for (HeadlessWindow* w = groupStart; w != &button; w = w->next)
    if ((w->style & WS_GROUP) != 0) groupStart = w;
  if ((button.style & WS_GROUP) != 0) groupStart = &button;
  for (HeadlessWindow* w = groupStart; w != nullptr; w = w->next) {
    if (w != groupStart && (w->style & WS_GROUP) != 0) break;
    if (IsRadio(*w)) w->check = w == &button ? BST_CHECKED : BST_UNCHECKED;
  }
}

LRESULT Click(HeadlessWindow& button) {
  if ((button.style & WS_DISABLED) != 0) return 0;
  // The state changes before the notification, so a BN_CLICKED handler reads the new value. Plain
  // check boxes and radio buttons only notify and keep their check.
  if (button.kind == WindowKind::AutoCheckBox) button.check = button.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
  if (button.kind == WindowKind::AutoRadioButton) CheckWithinGroup(button);
  Notify(button, BN_CLICKED);
  return 0;
}

LRESULT ButtonMessage(HeadlessWindow& w, UINT message, WPARAM wParam) {
  switch (message) {
    case BM_GETCHECK:
      return IsCheckable(w) ? w.check : BST_UNCHECKED;
    case BM_SETCHECK:
      // Unlike a click, this changes one button alone: the rest of a radio group stays as it is
      // and nothing is notified, so DDX_Radio sets each button itself.
      if (IsCheckable(w)) w.check = wParam != 0 ? BST_CHECKED : BST_UNCHECKED;
      return 0;
    case BM_CLICK:
      return Click(w);
    case WM_GETDLGCODE:
      return IsRadio(w) ? DLGC_BUTTON | DLGC_RADIOBUTTON : DLGC_BUTTON;
    default:
      return 0;
  }
}

void Select(HeadlessWindow& edit, int start, int end) {
  const int length = TextLength(edit);
  if (start < 0) start = end = edit.selectionEnd;  // -1 drops the selection, the caret stays
  // Start 0 with end -1 selects everything. Reversed ends are swapped: 7 and 2 on a text of 5
  // characters give the range 2 to 5. The stored pair stays ordered and inside the text, which
  // ReplaceRange relies on.
  if (end < 0 || end > length) end = length;
  start = std::min(start, length);
  edit.selectionStart = std::min(start, end);
  edit.selectionEnd = std::max(start, end);
}

// Replaces characters [start, end) of the edit's text and puts the caret after the
// inserted text; false when the result would not fit.
bool ReplaceRange(HeadlessWindow& edit, int start, int end, const char* insert) {
  const size_t insertLength = std::strlen(insert);
  const size_t tailLength = std::strlen(edit.text + end);
  if (static_cast<size_t>(start) + insertLength + tailLength >= HeadlessWindow::kTextChars) return false;
  // The tail moves first, with its NUL, since a longer insertion would overwrite it. Replacing [1,
  // 3) of "abcd" by "X" moves "d" to index 2 and gives "aXd" with the caret at 2.
  std::memmove(edit.text + start + insertLength, edit.text + end, tailLength + 1);
  std::memcpy(edit.text + start, insert, insertLength);
  edit.selectionStart = edit.selectionEnd = start + static_cast<int>(insertLength);
  return true;
}

// A key press: a character replaces the selection, backspace removes the selection or
// the character before the caret. A digits-only edit refuses every other character.
LRESULT TypeCharacter(HeadlessWindow& edit, char c) {
  int start = edit.selectionStart;
  const int end = edit.selectionEnd;
  bool changed = false;
  if (c == '\b') {
    // Without a selection, backspace widens the empty range to the character before the caret; at
    // position 0 it stays empty and nothing is reported.
    if (start == end && start > 0) --start;
    changed = start != end && ReplaceRange(edit, start, end, "");
  } else if (static_cast<unsigned char>(c) >= 0x20 && ((edit.style & ES_NUMBER) == 0 || (c >= '0' && c <= '9'))) {
    const char typed[2] = {c, '\0'};
    changed = ReplaceRange(edit, start, end, typed);
  }
  if (changed) Notify(edit, EN_CHANGE);
  return 0;
}

LRESULT EditMessage(HeadlessWindow& w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case EM_SETSEL:
      Select(w, static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<int>(lParam));
      return 0;
    case EM_GETSEL:
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(w.selectionStart);
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(w.selectionEnd);
      return MAKELPARAM(static_cast<unsigned>(w.selectionStart), static_cast<unsigned>(w.selectionEnd));
    case EM_SCROLLCARET:
      return 1;
    case WM_CHAR:
      return TypeCharacter(w, static_cast<char>(wParam));
    default:
      return 0;
  }
}

LRESULT TrackbarMessage(HeadlessWindow& w, UINT message, LPARAM lParam) {
  switch (message) {
    case TBM_GETPOS:
      return w.position;
    case TBM_GETRANGEMIN:
      return w.rangeMin;
    case TBM_GETRANGEMAX:
      return w.rangeMax;
    case TBM_SETRANGE:
      // Both limits are signed 16-bit halves: 0x0064FFF6 gives -10 to 100.
      w.rangeMin = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
      w.rangeMax = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)));
      // std::clamp needs an upper bound no lower than the lower one, so a reversed range collapses
      // to rangeMin: 10 to 5 holds the position at 10.
      w.position = std::clamp(w.position, w.rangeMin, std::max(w.rangeMin, w.rangeMax));
      return 0;
    case TBM_SETPOS:
      w.position = std::clamp(static_cast<int>(lParam), w.rangeMin, std::max(w.rangeMin, w.rangeMax));
      return 0;
    default:
      return 0;
  }
}

// Text messages common to every window. An edit puts the caret at the start of its new
// text and reports the change, as the system's edit does.
bool TextMessage(HeadlessWindow& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_SETTEXT:
      StoreText(w, lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
      *result = TRUE;
      if (w.kind == WindowKind::Edit) {
        // Set before the notification, so the EN_CHANGE handler sees the new text and caret. A
        // handler that sets an edit's text comes through here again.
        w.selectionStart = w.selectionEnd = 0;
        Notify(w, EN_CHANGE);
      }
      return true;
    case WM_GETTEXT: {
      const int room = static_cast<int>(wParam);
      char* buffer = reinterpret_cast<char*>(lParam);
      if (room <= 0 || buffer == nullptr) {
        *result = 0;
        return true;
      }
      const int copied = std::min(TextLength(w), room - 1);
      std::memcpy(buffer, w.text, static_cast<size_t>(copied));
      buffer[copied] = '\0';
      *result = copied;
      return true;
    }
    case WM_GETTEXTLENGTH:
      *result = TextLength(w);
      return true;
    default:
      return false;
  }
}

// The dialog window hands its messages to the dialog object; closing the window without
// a handler of its own counts as Cancel.
LRESULT DialogMessage(HeadlessWindow& dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (dialog.owner != nullptr && dialog.owner->HandleMessage(message, wParam, lParam)) return TRUE;
  // CDialog::HandleMessage does not handle WM_CLOSE, so closing becomes a click on Cancel and
  // reaches OnCancel, unless the message map has its own entry for it.
  if (message == WM_CLOSE) SendMessageA(&dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return 0;
}

}  // namespace

bool HeadlessDialogWindows::Build(const DialogLayout& layout, CDialog* owner) {
  // Checked before the first write: slot 0 is the dialog, and control i takes slot 1 + i.
  if (layout.controlCount > kMaxControls) return false;
  HeadlessWindow& dialog = windows_[0];
  dialog = HeadlessWindow{};
  dialog.kind = WindowKind::Dialog;
  dialog.id = layout.id;
  dialog.style = layout.style | WS_VISIBLE;  // shown for the whole modal run
  dialog.owner = owner;
  StoreText(dialog, layout.caption);
  HeadlessWindow* previous = nullptr;
  for (size_t i = 0; i < layout.controlCount; ++i) {
    const ControlLayout& source = layout.controls[i];
    HeadlessWindow& control = windows_[1 + i];
    control = HeadlessWindow{};
    control.kind = KindOf(source);
    control.id = source.id;
    control.style = source.style;
    control.parent = &dialog;
    StoreText(control, source.text);
    // The chain follows template order, which radio groups and GetWindow depend on. The links are
    // addresses of these slots, so the slots must not move while a handle is in use.
    if (previous != nullptr) previous->next = &control;
    else dialog.firstChild = &control;
    previous = &control;
  }
  return true;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == nullptr) return 0;
  HeadlessWindow& w = *window;
  // Text messages for the dialog skip its owner and act on the stored caption; its other messages
  // go to the CDialog.
  if (w.kind == WindowKind::Dialog && message != WM_SETTEXT && message != WM_GETTEXT &&
      message != WM_GETTEXTLENGTH)
    return DialogMessage(w, message, wParam, lParam);
  LRESULT result = 0;
  if (TextMessage(w, message, wParam, lParam, &result)) return result;
  switch (w.kind) {
    case WindowKind::Edit:
      return EditMessage(w, message, wParam, lParam);
    case WindowKind::Trackbar:
      return TrackbarMessage(w, message, lParam);
    case WindowKind::Static:
    case WindowKind::Dialog:
      return 0;
    default:
      return ButtonMessage(w, message, wParam);
  }
}

BOOL SetWindowTextA(HWND window, const char* text) {
  return static_cast<BOOL>(SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextA(HWND window, char* buffer, int maxCount) {
  if (window == nullptr) {
    if (buffer != nullptr && maxCount > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

BOOL EnableWindow(HWND window, BOOL enable) {
  if (window == nullptr) return FALSE;
  // Read before the change, as the result reports the earlier state.
  const BOOL wasDisabled = (window->style & WS_DISABLED) != 0;
  if (enable) window->style &= ~WS_DISABLED;
  else window->style |= WS_DISABLED;
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) { return window != nullptr && (window->style & WS_DISABLED) == 0; }

BOOL IsWindowVisible(HWND window) {
  if (window == nullptr) return FALSE;
  // A window counts as visible only if its parents are too, so ending the dialog hides its
  // controls without touching their styles.
  for (HeadlessWindow* w = window; w != nullptr; w = w->parent)
    if ((w->style & WS_VISIBLE) == 0) return FALSE;
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  if (dialog == nullptr) return nullptr;
  // With duplicate ids, the first control in template order is returned.
  for (HeadlessWindow* w = dialog->firstChild; w != nullptr; w = w->next)
    if (w->id == id) return w;
  return nullptr;
}

HWND GetWindow(HWND window, UINT relation) {
  return window != nullptr && relation == GW_HWNDNEXT ? window->next : nullptr;
}

LONG GetWindowLongA(HWND window, int index) {
  return window != nullptr && index == GWL_STYLE ? static_cast<LONG>(window->style) : 0;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  if (dialog == nullptr || dialog->kind != WindowKind::Dialog) return FALSE;
  // Only records the outcome: the windows stay readable, and CDialog::DoModal takes the result
  // after its session returns. A second call overwrites the first result.
  dialog->ended = true;
  dialog->result = result;
  dialog->style &= ~WS_VISIBLE;  // the system hides an ended dialog until its loop returns
  return TRUE;
}
