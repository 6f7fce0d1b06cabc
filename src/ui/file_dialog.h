// The system's standard open and save dialogs: the caller names the mode, a default
// extension, the option flags and a filter in the "description|pattern|...||" form.
#pragma once

#include <cstddef>

#include "ui/win_api.h"
#include "ui/window.h"

// Converts "description|pattern|...||" into the system's form, every '|' a NUL, ending
// in two NULs. Returns false when `filter` is not in that form or does not fit `out`.
bool ToSystemFilter(const char* filter, char* out, size_t outSize);

// What the backend shows: everything in the system's form.
struct FileDialogRequest {
  bool open;               // open dialog; else save dialog
  const char* defaultExt;  // without the leading dot, or null
  DWORD flags;             // OFN_* options
  const char* filter;      // NUL-separated pairs ending in two NULs, or null
  char* path;              // receives the chosen path
  size_t pathSize;
};

class CFileDialog {
 public:
  // `openFileDialog` TRUE for the open dialog, FALSE for the save dialog; `defaultExt`
  // (".bmp" or "bmp") is appended to a name typed without extension; `fileName` is the
  // initial name. No parent: the dialog is modal on the calling thread.
  CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags, const char* filter,
              CWnd* parent = nullptr);

  // IDOK when a file was chosen, IDCANCEL otherwise (also for a refused filter).
  INT_PTR DoModal();
  // The full path of the chosen file; empty before a file was chosen.
  const char* GetPathName() const { return m_path; }

 private:
  // Room for paths longer than a caller accepts, so that it can tell them from short ones.
  static constexpr size_t kPathChars = 1024;
  static constexpr size_t kFilterChars = 512;
  static constexpr size_t kExtensionChars = 16;

  bool m_open;
  bool m_valid;  // extension, filter and initial name were accepted
  bool m_hasFilter;
  DWORD m_flags;
  char m_defaultExt[kExtensionChars];
  char m_filter[kFilterChars];
  char m_path[kPathChars];
};

// The backend's modal run of the system dialog; true when a file was chosen.
bool RunFileDialog(FileDialogRequest& request);
