/*
 * Stands in for the window calls without a display: message boxes are recorded, printed and
 * answered with OK at once, and dialogs are plain objects holding control texts. A handle is the
 * address of such an object, and it is looked up in the lists of live ones before use, so an
 * unknown handle is refused without being dereferenced. A control becomes known to the text
 * functions only after GetDlgItem has handed it out. All of this state is global and has no
 * locking.
 */
#include "platform/headless_ui.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/text_codec.h"

namespace {

struct HeadlessControl {
    std::string text;
};

struct HeadlessDialog {
    // A map keeps its elements in place as others are added, which the handles need, being their
    // addresses.
    std::map<int, HeadlessControl> controls;
};

struct ShownBox {
    std::string text;
    std::string caption;
};

std::vector<ShownBox> g_shownBoxes;  // every message box since start
std::vector<HeadlessDialog*> g_dialogs;  // dialogs made and not destroyed
std::vector<HeadlessControl*> g_controls;  // controls handed out by GetDlgItem
void (*g_messageBoxHook)() = nullptr;  // run while each message box is up, or null

HeadlessDialog* DialogOf(HWND window) {
    for (HeadlessDialog* dialog : g_dialogs) {
        if (reinterpret_cast<HWND>(dialog) == window) return dialog;
    }
    return nullptr;
}

HeadlessControl* ControlOf(HWND window) {
    for (HeadlessControl* control : g_controls) {
        if (reinterpret_cast<HWND>(control) == window) return control;
    }
    return nullptr;
}

void PrintLine(const char* cp932) {
    const std::string line = Cp932ToUtf8(cp932, std::strlen(cp932));
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

HWND HeadlessCreateDialog() {
    auto* dialog = new HeadlessDialog;
    g_dialogs.push_back(dialog);
    return reinterpret_cast<HWND>(dialog);
}

void HeadlessDestroyDialog(HWND window) {
    HeadlessDialog* dialog = DialogOf(window);
    if (dialog == nullptr) return;
    // The controls die with the dialog, so their addresses must leave the list first.
    for (auto& [id, control] : dialog->controls) {
        std::erase(g_controls, &control);
    }
    std::erase(g_dialogs, dialog);
    delete dialog;
}

unsigned HeadlessMessageBoxCount(const char* text) {
    unsigned count = 0;
    for (const ShownBox& box : g_shownBoxes) {
        // A null text is tested first and counts every box; otherwise the whole text must match.
        count += text == nullptr || box.text == text;
    }
    return count;
}

void HeadlessForgetMessageBoxes() {
    g_shownBoxes.clear();
}

const char* HeadlessLastCaption() {
    // The pointer refers to the record itself, so it holds only until another box is shown or the
    // records are cleared.
    return g_shownBoxes.empty() ? "" : g_shownBoxes.back().caption.c_str();
}

void HeadlessSetMessageBoxHook(void (*hook)()) {
    g_messageBoxHook = hook;
}

int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
    // Recorded before the hook runs, so the hook already finds this box in the counts. Boxes the
    // hook shows come after it, and the last caption is then theirs. A null caption is stored as
    // an empty one.
    g_shownBoxes.push_back({text != nullptr ? text : "", caption != nullptr ? caption : ""});
    if (caption != nullptr && caption[0] != '\0') PrintLine(caption);
    if (text != nullptr && text[0] != '\0') PrintLine(text);
    // The hook stays set while it runs, so a hook that shows a box is entered again unless it
    // clears itself or stops on a condition.
    if (g_messageBoxHook != nullptr) g_messageBoxHook();
    return IDOK;
}

HWND WINAPI GetDlgItem(HWND window, int id) {
    HeadlessDialog* dialog = DialogOf(window);
    if (dialog == nullptr) return nullptr;
    // Looking up an id creates its control with an empty text, so a live dialog has a control for
    // every id asked for.
    HeadlessControl* control = &dialog->controls[id];
    if (ControlOf(reinterpret_cast<HWND>(control)) == nullptr) g_controls.push_back(control);
    return reinterpret_cast<HWND>(control);
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
    // Only controls are searched: a dialog's own handle gives FALSE.
    HeadlessControl* control = ControlOf(window);
    if (control == nullptr) return FALSE;
    control->text = text != nullptr ? text : "";
    return TRUE;
}

int WINAPI GetWindowTextA(HWND window, LPSTR text, int size) {
    HeadlessControl* control = ControlOf(window);
    // On these failures the buffer is left as it was.
    if (control == nullptr || text == nullptr || size <= 0) return 0;
    const std::size_t n = std::min(control->text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(text, control->text.data(), n);
    text[n] = '\0';
    return static_cast<int>(n);
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) {
    // The procedure is never called, so no WM_INITDIALOG arrives.
    return -1;  // no display to show a dialog on
}

BOOL WINAPI EndDialog(HWND, INT_PTR) {
    return FALSE;
}
