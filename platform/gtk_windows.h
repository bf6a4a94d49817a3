// The windows of the GTK layer: what an HWND stands for on Linux. Private to
// platform/gtk_*.cpp.
#ifndef RANDOMSONG_PLATFORM_GTK_WINDOWS_H
#define RANDOMSONG_PLATFORM_GTK_WINDOWS_H

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/winapi.h"

struct GtkDialogWindow;

// A control of a dialog: the widget placed in the dialog and the label that
// shows its text (the button's own label for a push button).
struct GtkControlWindow {
    GtkDialogWindow* dialog;
    int id;
    DWORD style;
    bool isButton;
    GtkWidget* widget;
    GtkWidget* label;
    std::string text;  // CP932, as last set
};

struct GtkDialogWindow {
    GtkWidget* window;
    DLGPROC procedure;
    std::vector<std::unique_ptr<GtkControlWindow>> controls;  // in template order
    std::string caption;  // CP932
    GtkCssProvider* css;
    bool ended;
    INT_PTR result;
};

// The dialog or control that window stands for; null for any other handle.
GtkDialogWindow* FindGtkDialog(HWND window);
GtkControlWindow* FindGtkControl(HWND window);

HWND HandleOf(GtkDialogWindow* dialog);
HWND HandleOf(GtkControlWindow* control);

// The UTF-8 form of CP932 text, line breaks included.
std::string DisplayText(const std::string& cp932);

// Sends WM_COMMAND with id and a button's BN_CLICKED to the dialog's
// procedure; from is the control it comes from, or null for a key.
void SendDialogCommand(GtkDialogWindow* dialog, int id, GtkControlWindow* from);

#endif  // RANDOMSONG_PLATFORM_GTK_WINDOWS_H
