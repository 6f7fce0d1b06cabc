// Screenshots of the Windows test run: the window, frame included, copied from its
// device context once it has painted, saved as screenshots/<name>.png next to the bin
// folder of the build.
#include <vector>

#include "ui/png_file.h"
#include "ui/session_backend.h"
#include "ui/win_api.h"

namespace ui_test {
namespace {

std::string ScreenshotFolder() {
  char program[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string folder(program, length);
  folder.resize(folder.find_last_of("\\/") + 1);  // .../bin/
  folder += "..\\screenshots";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// The window's pixels, top row first, as RGB.
bool CopyPixels(HWND window, int width, int height, std::vector<uint8_t>& rgb) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const HDC source = GetWindowDC(window);
  const HDC memory = CreateCompatibleDC(source);
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool copied = false;
  if (bitmap != nullptr) {
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    copied = BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY) != FALSE;
    GdiFlush();
    const auto* bgra = static_cast<const uint8_t*>(bits);
    rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
      rgb[3 * i] = bgra[4 * i + 2];
      rgb[3 * i + 1] = bgra[4 * i + 1];
      rgb[3 * i + 2] = bgra[4 * i];
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(window, source);
  return copied;
}

}  // namespace

namespace backend {

bool SaveScreenshot(HWND window, const std::string& name) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT frame;
  if (!GetWindowRect(window, &frame)) return false;
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  std::vector<uint8_t> rgb;
  if (width <= 0 || height <= 0 || !CopyPixels(window, width, height, rgb)) return false;
  return WritePng(ScreenshotFolder() + "\\" + name + ".png", width, height, rgb);
}

}  // namespace backend
}  // namespace ui_test
