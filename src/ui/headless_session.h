// What happens while a headless dialog is "on screen". The program that links the
// library decides: the shipped library links headless_no_session.cpp, with which every
// dialog ends as if its window was closed and no file is ever chosen; the tests link
// their own definitions, which act as a user would. Besides the function below, such a
// definition provides RunFileDialog (file_dialog.h), the headless system file dialog.
#pragma once

#include "ui/win_api.h"

// Called once the dialog has run OnInitDialog; acts on its windows while it is open. A
// dialog still open afterwards is closed like a window the user closes.
void RunHeadlessDialogSession(HWND dialog);
