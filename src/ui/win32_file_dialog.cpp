// The system's open and save dialogs, explorer style, without an owner window.
#include "ui/file_dialog.h"

bool RunFileDialog(FileDialogRequest& request) {
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFilter = request.filter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = request.path;
  dialog.nMaxFile = static_cast<DWORD>(request.pathSize);
  dialog.lpstrDefExt = request.defaultExt;
  dialog.Flags = request.flags | OFN_EXPLORER;
  return (request.open ? GetOpenFileNameA(&dialog) : GetSaveFileNameA(&dialog)) != FALSE;
}
