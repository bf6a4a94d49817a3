// MessageBoxA over GTK: one OK button, and a loop of its own that keeps
// every other window of the program usable meanwhile.
#include <gtk/gtk.h>

#include <string>

#include "platform/gtk_windows.h"

namespace {

// What Windows puts in the title bar of a box given no caption.
constexpr char kDefaultCaption[] = "Error";

constexpr UINT kIconMask = 0x000000F0u;

// Room in a title bar besides the caption: the frame's icon, buttons and
// margins, in pixels.
constexpr int kTitleBarExtra = 96;

GtkMessageType MessageTypeOf(UINT type) {
    switch (type & kIconMask) {
    case MB_ICONERROR: return GTK_MESSAGE_ERROR;
    case MB_ICONQUESTION: return GTK_MESSAGE_QUESTION;
    case MB_ICONWARNING: return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION: return GTK_MESSAGE_INFO;
    default: return GTK_MESSAGE_OTHER;  // no icon
    }
}

// A box as wide as its caption needs, so that the title bar shows it whole
// when the message is short or empty, as the Windows box is.
void FitCaption(GtkWidget* box, const std::string& title) {
    PangoLayout* layout = gtk_widget_create_pango_layout(box, title.c_str());
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    gtk_widget_set_size_request(box, width + kTitleBarExtra, -1);
}

void OnResponse(GtkDialog*, gint, gpointer dismissed) {
    *static_cast<bool*>(dismissed) = true;
}

// The close box and Escape dismiss the box as OK does; the box is destroyed
// by MessageBoxA, not by the toolkit under its feet.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer dismissed) {
    *static_cast<bool*>(dismissed) = true;
    return TRUE;
}

}  // namespace

int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    if (gdk_display_get_default() == nullptr) return 0;
    const std::string message = DisplayText(text != nullptr ? text : "");
    const std::string title = caption != nullptr ? DisplayText(caption) : kDefaultCaption;

    // No parent and not modal: gtk_dialog_run would grab the input of the
    // whole program, while a box without an owner leaves the dialog usable.
    GtkWidget* box = gtk_message_dialog_new(nullptr, static_cast<GtkDialogFlags>(0),
                                            MessageTypeOf(type), GTK_BUTTONS_OK, "%s",
                                            message.c_str());
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    FitCaption(box, title);
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(box), FALSE);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    bool dismissed = false;
    g_signal_connect(box, "response", G_CALLBACK(OnResponse), &dismissed);
    g_signal_connect(box, "delete-event", G_CALLBACK(OnDelete), &dismissed);
    gtk_window_present(GTK_WINDOW(box));
    while (!dismissed) gtk_main_iteration();
    gtk_widget_destroy(box);
    return IDOK;
}
