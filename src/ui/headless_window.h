// The windows of the headless backend: a dialog and its controls as small state machines
// that behave like the system's controls, built from a dialog layout. The window
// functions of win_api.h work on them.
#pragma once

#include <cstddef>

#include "ui/dialog_table.h"
#include "ui/win_api.h"

class CDialog;

enum class WindowKind { Dialog, PushButton, CheckBox, AutoCheckBox, RadioButton, AutoRadioButton, GroupBox, Static, Edit, Trackbar };

struct HeadlessWindow {
  static constexpr size_t kTextChars = 256;  // longer texts are cut

  WindowKind kind = WindowKind::Static;
  int id = 0;
  DWORD style = 0;
  char text[kTextChars] = {};
  int check = BST_UNCHECKED;
  int position = 0;
  int rangeMin = 0;
  int rangeMax = 100;  // the system trackbar's initial range
  int selectionStart = 0;
  int selectionEnd = 0;
  HeadlessWindow* parent = nullptr;  // the dialog; null for the dialog itself
  HeadlessWindow* next = nullptr;    // the next control in template order
  // Dialog only.
  HeadlessWindow* firstChild = nullptr;
  CDialog* owner = nullptr;  // receives the dialog window's messages
  bool ended = false;
  INT_PTR result = 0;
};

// A dialog window and its controls, living as long as the modal run that owns it.
class HeadlessDialogWindows {
 public:
  static constexpr size_t kMaxControls = 32;

  // False when the layout has more controls than the backend holds.
  bool Build(const DialogLayout& layout, CDialog* owner);
  HWND Dialog() { return &windows_[0]; }

 private:
  HeadlessWindow windows_[1 + kMaxControls];
};
