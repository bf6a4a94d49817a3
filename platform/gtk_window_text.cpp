// The texts of the GTK layer's windows: captions and control texts.
#include <algorithm>
#include <cstring>

#include "platform/gtk_windows.h"
#include "platform/text_codec.h"

std::string DisplayText(const std::string& cp932) {
    return Cp932ToUtf8(cp932.data(), cp932.size());
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
    // A null text clears the window's text, as an empty one does.
    const std::string cp932 = text != nullptr ? text : "";
    if (GtkDialogWindow* dialog = FindGtkDialog(window)) {
        dialog->caption = cp932;
        gtk_window_set_title(GTK_WINDOW(dialog->window), DisplayText(cp932).c_str());
        return TRUE;
    }
    GtkControlWindow* control = FindGtkControl(window);
    if (control == nullptr) return FALSE;
    // The CP932 bytes are kept beside the widget's UTF-8, so GetWindowTextA returns exactly what
    // was set, with no conversion back.
    control->text = cp932;
    const std::string shown = DisplayText(cp932);
    if (control->isButton) {
        // The button may make a new label for the text.
        gtk_button_set_label(GTK_BUTTON(control->widget), shown.c_str());
        // Fetched again after each change, since a pointer to a replaced label would dangle.
        control->label = gtk_bin_get_child(GTK_BIN(control->widget));
    } else {
        gtk_label_set_text(GTK_LABEL(control->label), shown.c_str());
    }
    return TRUE;
}

int WINAPI GetWindowTextA(HWND window, LPSTR text, int size) {
    if (text == nullptr || size <= 0) return 0;
    const std::string* source = nullptr;
    if (GtkDialogWindow* dialog = FindGtkDialog(window)) source = &dialog->caption;
    if (GtkControlWindow* control = FindGtkControl(window)) source = &control->text;
    // An unknown handle still leaves a terminated, empty string in the buffer.
    if (source == nullptr) {
        text[0] = '\0';
        return 0;
    }
    // One byte is held back for the terminator, and the limit counts bytes: "abcdef" with size 5
    // copies "abcd" and returns 4.
    const std::size_t n = std::min(source->size(), static_cast<std::size_t>(size - 1));
    std::memcpy(text, source->data(), n);
    text[n] = '\0';
    return static_cast<int>(n);
}
