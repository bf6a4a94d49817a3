#include "shell/main_dialog.h"

#include "common/globals.h"
#include "music/generate.h"
#include "music/key_scale.h"
#include "shell/resource.h"

namespace {

INT_PTR OnInitDialog(HWND window) {
    g_dialog = window;
    BuildScale(g_keyState.keyIndex);
    ShowKeyName();
    return TRUE;  // the focus goes to the first tab stop, "-"
}

INT_PTR OnCommand(HWND window, WORD command) {
    if (command == IDOK || command == IDCANCEL) {
        EndDialog(window, command);
        return TRUE;
    }
    // While a generation waits on one of its message boxes the dialog still
    // runs; a key step or a second generation then would change the song
    // under way, so they wait for it to finish.
    if (g_generating) return FALSE;
    switch (command) {
    case IDC_KEY_DOWN: StepKeyDown(); break;
    case IDC_GENERATE: GenerateSong(); break;
    case IDC_KEY_UP: StepKeyUp(); break;
    default: break;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK MainDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(window);
    case WM_COMMAND: return OnCommand(window, LOWORD(wParam));
    default: return FALSE;
    }
}
