#include "common/globals.h"
#include "platform/winapi.h"
#include "shell/main_dialog.h"
#include "shell/resource.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    g_dialog = nullptr;
    // Whatever the dialog returns, or if it cannot be made, the program ends quietly.
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDlgProc, 0);
    return 0;
}
