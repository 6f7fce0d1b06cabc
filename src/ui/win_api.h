// The part of the Windows user-interface interface that the dialogs use: window handles,
// messages, styles and a handful of window functions. On Windows these are the system's
// own; elsewhere the headless backend implements the same names on control state
// machines, so the dialog code reads the same on both.
#pragma once

#if defined(_WIN32)

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#else

#include <cstdint>

// An HWND here points straight at the window's state, so null means no window. A forward
// declaration is enough, and headless_window.h includes this header, so including it back would
// form a cycle.
struct HeadlessWindow;
using HWND = HeadlessWindow*;
using UINT = unsigned int;
using BOOL = int;
using DWORD = uint32_t;
using LONG = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using INT_PTR = intptr_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// WM_COMMAND packs the control id and the notification into wParam: 0x03000005 gives LOWORD 5 and
// HIWORD 0x300, EN_CHANGE. The halves come back unsigned, so a packed -5 reads as 65531.
constexpr unsigned LOWORD(uintptr_t value) { return static_cast<unsigned>(value & 0xFFFF); }
constexpr unsigned HIWORD(uintptr_t value) { return static_cast<unsigned>((value >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high) { return (low & 0xFFFF) | ((high & 0xFFFFu) << 16); }
// The limits 0 and 100 of a trackbar range pack to 0x00640000. The int32_t step sign-extends a
// high half of 0x8000 or more where LPARAM has 64 bits; LOWORD and HIWORD still return both
// halves.
constexpr LPARAM MAKELPARAM(unsigned low, unsigned high) {
  return static_cast<LPARAM>(static_cast<int32_t>((low & 0xFFFF) | ((high & 0xFFFFu) << 16)));
}

// Dialog results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Window and dialog styles.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
// Contains the WS_BORDER bit, so a test for the border alone also succeeds on a window with a
// caption.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD DS_SETFONT = 0x40;
// The low 16 style bits depend on the window's kind: 0x80 is this frame on a dialog but
// ES_AUTOHSCROLL on an edit control.
constexpr DWORD DS_MODALFRAME = 0x80;

// Button styles.
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
// Button types are numbers, not flags: BS_AUTOCHECKBOX (3) has the bits of types 1 and 2. Mask
// first, then compare: 0x1003 & 0xF is 3, a push-like automatic check box.
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_CENTER = 0x300;
constexpr DWORD BS_PUSHLIKE = 0x1000;
constexpr DWORD BS_FLAT = 0x8000;

// Edit, static and trackbar styles.
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD TBS_BOTH = 0x8;
constexpr DWORD TBS_NOTICKS = 0x10;

// Messages.
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_SCROLLCARET = 0x00B7;
// Message numbers from 0x0400 up belong to the receiving window's class, so these have this
// meaning only for a trackbar.
constexpr UINT TBM_GETPOS = 0x0400;
constexpr UINT TBM_GETRANGEMIN = 0x0401;
constexpr UINT TBM_GETRANGEMAX = 0x0402;
constexpr UINT TBM_SETPOS = 0x0405;
constexpr UINT TBM_SETRANGE = 0x0406;

// Notifications, scroll codes and answers.
constexpr UINT BN_CLICKED = 0;
constexpr UINT EN_CHANGE = 0x0300;
// Scroll codes come in the low half of WM_HSCROLL's wParam. TB_THUMBTRACK brings the position in
// the high half; after TB_ENDTRACK, ask with TBM_GETPOS.
constexpr UINT TB_THUMBTRACK = 5;
constexpr UINT TB_ENDTRACK = 8;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr LRESULT DLGC_BUTTON = 0x2000;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr int GWL_STYLE = -16;
constexpr UINT GW_HWNDNEXT = 2;

// File dialog options.
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetWindowTextA(HWND window, const char* text);
int GetWindowTextA(HWND window, char* buffer, int maxCount);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL IsWindowVisible(HWND window);
HWND GetDlgItem(HWND dialog, int id);
HWND GetWindow(HWND window, UINT relation);
LONG GetWindowLongA(HWND window, int index);
BOOL EndDialog(HWND dialog, INT_PTR result);

#endif
