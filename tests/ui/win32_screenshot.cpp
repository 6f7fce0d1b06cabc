// Screenshots of the Windows test run: ImageMagick's `import` grabs the window's part of
// the X display that wine draws on (Xvfb in the test command), frame included, and saves
// it as artifacts/<name>.png next to the bin folder of the build. Wine starts Unix
// programs directly but gives back no handle that tells when one has finished, so the
// picture is written under a temporary name and renamed once complete, and the test waits
// for the final name while it keeps the dialog's messages flowing.
#include <string>

#include "ui/session_backend.h"
#include "ui/win_api.h"

namespace ui_test {
namespace {

constexpr DWORD kSettleMs = 200;       // lets wine copy the painted window to the display
constexpr DWORD kGrabTimeoutMs = 20000;

std::string ScreenshotFolder() {
  char program[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string folder(program, length);
  folder.resize(folder.find_last_of("\\/") + 1);  // .../bin/
  folder += "..\\artifacts";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Dispatches the thread's messages until `done()` or `timeoutMs` has passed; the last
// answer of `done`.
template <typename Done>
bool PumpMessagesUntil(Done done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

// The part of the screen that `frame` covers, as ImageMagick writes it.
std::string CropGeometry(const RECT& frame) {
  return std::to_string(frame.right - frame.left) + "x" + std::to_string(frame.bottom - frame.top) + "+" +
         std::to_string(frame.left) + "+" + std::to_string(frame.top);
}

// Runs `script` with the Unix shell in `folder`; false when this is not wine.
bool StartShell(const std::string& script, const std::string& folder) {
  using DosFileName = WCHAR*(CDECL*)(const char*);
  const auto dosFileName = reinterpret_cast<DosFileName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
  if (dosFileName == nullptr) return false;
  WCHAR* shell = dosFileName("/bin/sh");
  if (shell == nullptr) return false;
  const std::string command = "sh -c \"" + script + "\"";
  std::wstring wideCommand(command.begin(), command.end());  // ASCII only
  std::wstring wideFolder(folder.begin(), folder.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(shell, &wideCommand[0], nullptr, nullptr, FALSE, 0, nullptr,
                                      wideFolder.c_str(), &startup, &process) != FALSE;
  HeapFree(GetProcessHeap(), 0, shell);
  if (started) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return started;
}

}  // namespace

namespace backend {

bool SaveScreenshot(HWND window, const std::string& name) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpMessagesUntil([] { return false; }, kSettleMs);
  RECT frame;
  if (!GetWindowRect(window, &frame)) return false;
  const std::string folder = ScreenshotFolder() + "\\";
  const std::string picture = name + ".png";
  const std::string failed = name + ".failed";  // marks a grab that went wrong, so the wait ends early
  for (const std::string& file : {picture, failed}) DeleteFileA((folder + file).c_str());
  const std::string script = "import -window root -crop " + CropGeometry(frame) + " +repage png:" + name +
                             ".part && mv " + name + ".part " + picture + " || touch " + failed;
  if (!StartShell(script, folder)) return false;
  PumpMessagesUntil([&] { return FileExists(folder + picture) || FileExists(folder + failed); }, kGrabTimeoutMs);
  return FileExists(folder + picture);
}

}  // namespace backend
}  // namespace ui_test
