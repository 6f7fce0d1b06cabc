// The session backend on Windows. A computer-based-training hook sees every dialog window
// of the test's thread when it is activated; a new dialog gets a short timer, and the
// timer's handler, called from inside the dialog's modal loop, runs the next queued
// session. A window that comes up while a session runs (a message box, say) is dismissed
// from its own timer; unless the session asked for it by accepting a file name, its
// caption is recorded as unexpected.
#include <cstring>

#include "ui/session_backend.h"
#include "ui/win_api.h"

#include <dlgs.h>  // after windows.h, which it needs

namespace ui_test {
namespace {

constexpr char kSeenProperty[] = "VexlarTestSeen";
constexpr UINT_PTR kTimerId = 0x7E57;
constexpr UINT kSessionDelayMs = 50;  // lets the dialog paint first
constexpr UINT kDismissDelayMs = 10;

struct HookState {
  HHOOK hook = nullptr;
  bool insideSession = false;
  bool acceptingFileName = false;
};

HookState& Hook() {
  static HookState state;
  return state;
}

std::string TextOf(HWND window) {
  char text[512];
  GetWindowTextA(window, text, sizeof text);
  return text;
}

bool IsDialogWindow(HWND window) {
  char className[32];
  return GetClassNameA(window, className, sizeof className) > 0 && std::strcmp(className, "#32770") == 0;
}

bool IsFileDialog(HWND window) {
  return GetDlgItem(window, edt1) != nullptr || GetDlgItem(window, cmb13) != nullptr;
}

class Win32FileDialogDriver : public FileDialogDriver {
 public:
  explicit Win32FileDialogDriver(HWND dialog) : dialog_(dialog) {}

  std::vector<std::string> FilterNames() const override {
    std::vector<std::string> names;
    const HWND types = GetDlgItem(dialog_, cmb1);
    const LRESULT count = SendMessageA(types, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      const LRESULT length = SendMessageA(types, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
      if (length < 0) continue;
      std::string name(static_cast<size_t>(length) + 1, '\0');
      SendMessageA(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&name[0]));
      name.resize(static_cast<size_t>(length));
      names.push_back(name);
    }
    return names;
  }

  bool ReadOnlyBoxShown() const override {
    const HWND box = GetDlgItem(dialog_, chx1);
    return box != nullptr && IsWindowVisible(box);
  }

  bool Accept(const std::string& name) override {
    HWND field = GetDlgItem(dialog_, edt1);
    if (field == nullptr) field = GetDlgItem(dialog_, cmb13);
    const HWND ok = GetDlgItem(dialog_, IDOK);
    if (field == nullptr || ok == nullptr) return false;
    SetWindowTextA(field, name.c_str());
    Hook().acceptingFileName = true;
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    Hook().acceptingFileName = false;
    return !IsWindowVisible(dialog_);
  }

  void Cancel() override {
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, IDCANCEL)));
  }

  bool Screenshot(const std::string& name) const override { return backend::SaveScreenshot(dialog_, name); }

 private:
  HWND dialog_;
};

void CALLBACK DismissWindow(HWND window, UINT, UINT_PTR id, DWORD) {
  KillTimer(window, id);
  PostMessageA(window, WM_CLOSE, 0, 0);
}

void CALLBACK RunSession(HWND window, UINT, UINT_PTR id, DWORD) {
  KillTimer(window, id);
  // The first window of a program may come up inactive, and under wine its frame may stay
  // drawn inactive once it is the foreground window: tell the frame too.
  SetForegroundWindow(window);
  SendMessageA(window, WM_NCACTIVATE, TRUE, 0);
  Hook().insideSession = true;
  if (IsFileDialog(window)) {
    FileDialogSession session;
    if (backend::TakeFileDialogSession(session)) {
      Win32FileDialogDriver driver(window);
      session(driver);
    }
  } else {
    DialogSession session;
    if (backend::TakeDialogSession(session)) {
      DialogDriver driver(window);
      session(driver);
    }
  }
  Hook().insideSession = false;
  if (IsWindow(window) && IsWindowVisible(window)) PostMessageA(window, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK WatchActivation(int code, WPARAM wParam, LPARAM lParam) {
  const HWND window = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE && IsDialogWindow(window) && GetPropA(window, kSeenProperty) == nullptr) {
    SetPropA(window, kSeenProperty, reinterpret_cast<HANDLE>(1));
    if (Hook().insideSession) {
      if (!Hook().acceptingFileName) backend::RecordUnexpectedWindow(TextOf(window));
      SetTimer(window, kTimerId, kDismissDelayMs, DismissWindow);
    } else {
      SetTimer(window, kTimerId, kSessionDelayMs, RunSession);
    }
  }
  return CallNextHookEx(Hook().hook, code, wParam, lParam);
}

// Test programs run in parallel take turns with their dialogs: every dialog opens at
// the same place on the one display, and a screenshot must show nothing but its own
// dialog. The turn is held until the program ends (each test runs in its own program).
void WaitForTheDisplay() {
  static const HANDLE turn = [] {
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, "VexlarDialogTestDisplay");
    if (mutex != nullptr) WaitForSingleObject(mutex, INFINITE);
    return mutex;
  }();
  static_cast<void>(turn);
}

}  // namespace

namespace backend {

void Prepare() {
  WaitForTheDisplay();
  if (Hook().hook == nullptr) Hook().hook = SetWindowsHookExA(WH_CBT, WatchActivation, nullptr, GetCurrentThreadId());
}

}  // namespace backend
}  // namespace ui_test
