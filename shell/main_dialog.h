// The program's one window.
#ifndef RANDOMSONG_SHELL_MAIN_DIALOG_H
#define RANDOMSONG_SHELL_MAIN_DIALOG_H

#include "platform/winapi.h"

// The procedure of IDD_MAIN: shows the key at start and runs the buttons.
INT_PTR CALLBACK MainDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif  // RANDOMSONG_SHELL_MAIN_DIALOG_H
