// Driving the library's modal dialogs from a test, the same way on both backends: queue
// a session, then call the entry point that shows the dialog. The session runs while the
// dialog is open (on Windows from a timer inside its modal loop, on the headless backend
// right after OnInitDialog) and acts as the user: it reads control states, clicks, types,
// drags sliders and ends with OK, Cancel or closing the window. A dialog that is still
// open when its session returns is closed; a dialog without a queued session is closed at
// once. Both count as cancelled.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/win_api.h"

namespace ui_test {

// What a user can see of one control; a missing control shows the defaults.
struct ControlState {
  bool enabled = false;
  int check = 0;  // buttons
  std::string text;
  int position = 0;  // trackbars
  int rangeMin = 0;
  int rangeMax = 0;
  int selectionStart = 0;  // edits: the selection, or the caret when both are equal
  int selectionEnd = 0;
};

// One of the library's dialogs while it is open.
class DialogDriver {
 public:
  explicit DialogDriver(HWND dialog) : dialog_(dialog) {}

  HWND Window() const { return dialog_; }
  std::string Caption() const;
  ControlState State(int id) const;

  // Each returns false when the control is missing or disabled.
  bool Click(int id);
  // Replaces an edit's whole text at once, as pasting over a selection does.
  bool SetText(int id, const std::string& text);
  // Selects characters [start, end) of an edit (end -1: to the end).
  bool Select(int id, int start, int end);
  // Key presses at the caret of an edit; '\b' is backspace.
  bool Type(int id, const std::string& keys);
  // Drags a trackbar's thumb to `position` and lets go.
  bool MoveSlider(int id, int position);

  void PressOk() { Click(IDOK); }
  void PressCancel() { Click(IDCANCEL); }
  // The close box of the window.
  void Close();

  // Saves a picture of the dialog as artifacts/<name>.png beside the build's bin
  // folder; the headless backend has nothing to show and answers false.
  bool Screenshot(const std::string& name) const;

 private:
  HWND Control(int id, bool mustBeEnabled) const;

  HWND dialog_;
};

// The system's open or save dialog while it is open.
class FileDialogDriver {
 public:
  virtual ~FileDialogDriver() = default;
  // The descriptions in the file type list, in order.
  virtual std::vector<std::string> FilterNames() const = 0;
  virtual bool ReadOnlyBoxShown() const = 0;
  // Types `name` into the file name field and presses Open or Save; true when the
  // dialog accepted the name and closed.
  virtual bool Accept(const std::string& name) = 0;
  virtual void Cancel() = 0;
  virtual bool Screenshot(const std::string& name) const = 0;
};

using DialogSession = std::function<void(DialogDriver&)>;
using FileDialogSession = std::function<void(FileDialogDriver&)>;

// Sessions run in the order queued, each for the next dialog of its kind.
void QueueDialogSession(DialogSession session);
void QueueFileDialogSession(FileDialogSession session);
size_t PendingSessions();
// Drops every queued session and readies the backend; a test calls it before its first
// dialog, so that even a dialog without a session is closed rather than left waiting.
void ClearSessions();
// Captions of windows that came up while a session ran and were dismissed (message boxes
// and the like, outside FileDialogDriver::Accept); emptied by the call.
std::vector<std::string> TakeUnexpectedWindows();

}  // namespace ui_test
