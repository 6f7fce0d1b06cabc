// Without a user: every dialog is closed unchanged and no file is chosen. Kept apart from
// the rest of the backend so that the tests can link their own sessions instead.
#include "ui/file_dialog.h"
#include "ui/headless_session.h"

void RunHeadlessDialogSession(HWND) {}

bool RunFileDialog(FileDialogRequest&) { return false; }
