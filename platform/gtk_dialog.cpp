// Modal dialogs from templates: DialogBoxParamA, EndDialog and GetDlgItem
// over GTK, with the keyboard of a Windows dialog.
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dialog_resource.h"
#include "platform/gtk_controls.h"
#include "platform/gtk_dialog_style.h"
#include "platform/gtk_dialog_units.h"
#include "platform/gtk_windows.h"
#include "platform/text_codec.h"

namespace {

constexpr WORD kButtonClicked = 0;  // BN_CLICKED, the notification of a button press

std::vector<GtkDialogWindow*> g_gtkDialogs;  // dialogs made and not yet destroyed
unsigned g_dialogSerial;                     // numbers the dialogs' widget names

bool TakesFocus(const GtkControlWindow& control) {
    return gtk_widget_get_can_focus(control.widget) && gtk_widget_is_sensitive(control.widget);
}

bool IsTabStop(const GtkControlWindow& control) {
    return (control.style & WS_TABSTOP) != 0 && TakesFocus(control);
}

// The index of the focused control, or -1.
long FocusedIndex(GtkDialogWindow* dialog) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog->window));
    for (std::size_t i = 0; i < dialog->controls.size(); ++i) {
        if (dialog->controls[i]->widget == focus) return static_cast<long>(i);
    }
    return -1;
}

// Gives the focus to the control that follows current (precedes it when
// backwards) among the controls first to end - 1, going round, that passes
// accepts. With current -1 the search starts at the first (or the last).
void FocusNext(GtkDialogWindow* dialog, long first, long end, long current, bool backwards,
               bool (*accepts)(const GtkControlWindow&)) {
    const long size = end - first;
    if (size <= 0) return;
    const long from = current >= 0 ? current - first : (backwards ? 0 : size - 1);
    for (long n = 1; n <= size; ++n) {
        const long i = first + (from + (backwards ? size - n : n)) % size;
        if (accepts(*dialog->controls[i])) {
            gtk_widget_grab_focus(dialog->controls[i]->widget);
            return;
        }
    }
}

GtkControlWindow* FirstTabStop(GtkDialogWindow* dialog) {
    for (auto& control : dialog->controls) {
        if (IsTabStop(*control)) return control.get();
    }
    return nullptr;
}

// Tab: the next tab stop in template order, round the whole dialog.
void MoveTabFocus(GtkDialogWindow* dialog, bool backwards) {
    const auto count = static_cast<long>(dialog->controls.size());
    FocusNext(dialog, 0, count, FocusedIndex(dialog), backwards, IsTabStop);
}

// Arrows: the next control of the focused one's group, which runs from a
// WS_GROUP control to the next.
void MoveGroupFocus(GtkDialogWindow* dialog, bool backwards) {
    const long current = FocusedIndex(dialog);
    if (current < 0) return;
    const auto& controls = dialog->controls;
    long first = current;
    while (first > 0 && (controls[first]->style & WS_GROUP) == 0) --first;
    long end = current + 1;
    while (end < static_cast<long>(controls.size()) && (controls[end]->style & WS_GROUP) == 0) {
        ++end;
    }
    FocusNext(dialog, first, end, current, backwards, TakesFocus);
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* dialog = static_cast<GtkDialogWindow*>(data);
    const bool plain = (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) == 0;
    switch (event->keyval) {
    case GDK_KEY_Escape:
        SendDialogCommand(dialog, IDCANCEL, nullptr);
        return TRUE;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
        if (!plain) return FALSE;
        MoveTabFocus(dialog, event->keyval == GDK_KEY_ISO_Left_Tab ||
                                 (event->state & GDK_SHIFT_MASK) != 0);
        return TRUE;
    case GDK_KEY_Left:
    case GDK_KEY_Up:
    case GDK_KEY_Right:
    case GDK_KEY_Down:
        if (!plain) return FALSE;
        MoveGroupFocus(dialog, event->keyval == GDK_KEY_Left || event->keyval == GDK_KEY_Up);
        return TRUE;
    default:
        return FALSE;  // space and Enter go on to the focused button
    }
}

// The close box asks, as Escape does; the window itself stays until the
// modal loop ends.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    SendDialogCommand(static_cast<GtkDialogWindow*>(data), IDCANCEL, nullptr);
    return TRUE;
}

// A dialog frame: moved and closed, never resized, minimized or maximized.
void OnRealize(GtkWidget* window, gpointer) {
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    const auto functions = static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE);
    const auto decorations =
        static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU);
    gdk_window_set_functions(gdkWindow, functions);
    gdk_window_set_decorations(gdkWindow, decorations);
}

void DestroyDialogWindow(GtkDialogWindow* dialog) {
    std::erase(g_gtkDialogs, dialog);
    gtk_style_context_remove_provider_for_screen(gtk_widget_get_screen(dialog->window),
                                                 GTK_STYLE_PROVIDER(dialog->css));
    g_object_unref(dialog->css);
    gtk_widget_destroy(dialog->window);
    delete dialog;
}

void PlaceWindow(GtkDialogWindow* dialog, const DialogTemplate& form, DialogBaseUnits base) {
    GtkWindow* window = GTK_WINDOW(dialog->window);
    if ((form.style & DS_CENTER) != 0) {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    } else {
        gtk_window_move(window, DialogUnitsToPixelsX(form.x, base),
                        DialogUnitsToPixelsY(form.y, base));
    }
}

// Fills the dialog's client area, of the template's size, with its
// controls at their places. False when a control is of an unknown class.
bool AddControls(GtkDialogWindow* dialog, const DialogTemplate& form, DialogBaseUnits base) {
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, DialogUnitsToPixelsX(form.width, base),
                                DialogUnitsToPixelsY(form.height, base));
    gtk_container_add(GTK_CONTAINER(dialog->window), fixed);
    for (unsigned i = 0; i < form.controlCount; ++i) {
        auto control = CreateGtkControl(dialog, form.controls[i], base, GTK_FIXED(fixed));
        if (control == nullptr) return false;
        dialog->controls.push_back(std::move(control));
    }
    return true;
}

// The window of form with its controls, not shown yet; null when a control
// is of an unknown class.
GtkDialogWindow* CreateDialogWindow(const DialogTemplate& form, DLGPROC procedure) {
    auto* dialog = new GtkDialogWindow{};
    dialog->procedure = procedure;
    dialog->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_gtkDialogs.push_back(dialog);
    GtkWindow* window = GTK_WINDOW(dialog->window);

    const std::string families = SubstituteFontFamilies(form.fontName);
    const double dpi = gdk_screen_get_resolution(gtk_window_get_screen(window));
    const int pixelSize = FontPixelSize(form.fontSize, dpi);
    const std::string name = "randomsong-dialog-" + std::to_string(++g_dialogSerial);
    dialog->css = ApplyDialogStyle(dialog->window, name, families, pixelSize);
    const DialogBaseUnits base =
        MeasureBaseUnits(gtk_widget_get_pango_context(dialog->window), families, pixelSize);

    dialog->caption = Utf8ToCp932(form.caption);
    gtk_window_set_title(window, form.caption);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    PlaceWindow(dialog, form, base);

    if (!AddControls(dialog, form, base)) {
        DestroyDialogWindow(dialog);
        return nullptr;
    }
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), dialog);
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), dialog);
    g_signal_connect(window, "realize", G_CALLBACK(OnRealize), nullptr);
    return dialog;
}

}  // namespace

GtkDialogWindow* FindGtkDialog(HWND window) {
    for (GtkDialogWindow* dialog : g_gtkDialogs) {
        if (HandleOf(dialog) == window) return dialog;
    }
    return nullptr;
}

GtkControlWindow* FindGtkControl(HWND window) {
    for (GtkDialogWindow* dialog : g_gtkDialogs) {
        for (auto& control : dialog->controls) {
            if (HandleOf(control.get()) == window) return control.get();
        }
    }
    return nullptr;
}

HWND HandleOf(GtkDialogWindow* dialog) {
    return reinterpret_cast<HWND>(dialog);
}

HWND HandleOf(GtkControlWindow* control) {
    return reinterpret_cast<HWND>(control);
}

void SendDialogCommand(GtkDialogWindow* dialog, int id, GtkControlWindow* from) {
    if (dialog->ended) return;  // hidden, and gone once its modal loop gets control back
    const LPARAM control = from != nullptr ? reinterpret_cast<LPARAM>(HandleOf(from)) : 0;
    dialog->procedure(HandleOf(dialog), WM_COMMAND, MAKEWPARAM(id, kButtonClicked), control);
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR templateName, HWND, DLGPROC procedure,
                               LPARAM param) {
    const auto number = reinterpret_cast<ULONG_PTR>(templateName);
    if (gdk_display_get_default() == nullptr || procedure == nullptr || number > 0xFFFF) return -1;
    const DialogTemplate* form = FindDialogTemplate(static_cast<WORD>(number));
    if (form == nullptr) return -1;
    GtkDialogWindow* dialog = CreateDialogWindow(*form, procedure);
    if (dialog == nullptr) return -1;

    GtkControlWindow* first = FirstTabStop(dialog);
    const auto firstHandle = reinterpret_cast<WPARAM>(first != nullptr ? HandleOf(first) : nullptr);
    if (procedure(HandleOf(dialog), WM_INITDIALOG, firstHandle, param) && first != nullptr) {
        gtk_widget_grab_focus(first->widget);
    }
    if (!dialog->ended) {
        gtk_widget_show_all(dialog->window);
        gtk_window_present(GTK_WINDOW(dialog->window));
    }
    // A command may run a message box's own loop; EndDialog called inside
    // it takes effect here, once that command has returned.
    while (!dialog->ended) gtk_main_iteration();
    const INT_PTR result = dialog->result;
    DestroyDialogWindow(dialog);
    return result;
}

BOOL WINAPI EndDialog(HWND window, INT_PTR result) {
    GtkDialogWindow* dialog = FindGtkDialog(window);
    if (dialog == nullptr) return FALSE;
    dialog->result = result;
    dialog->ended = true;
    gtk_widget_hide(dialog->window);
    g_main_context_wakeup(nullptr);  // in case no event is being handled now
    return TRUE;
}

HWND WINAPI GetDlgItem(HWND window, int id) {
    GtkDialogWindow* dialog = FindGtkDialog(window);
    if (dialog == nullptr) return nullptr;
    for (auto& control : dialog->controls) {
        if (control->id == id) return HandleOf(control.get());
    }
    return nullptr;
}
