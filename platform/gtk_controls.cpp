#include "platform/gtk_controls.h"

#include <string>

#include "platform/text_codec.h"

namespace {

constexpr DWORD kStaticTypeMask = 0x1Fu;

void OnButtonClicked(GtkButton*, gpointer data) {
    auto* control = static_cast<GtkControlWindow*>(data);
    SendDialogCommand(control->dialog, control->id, control);
}

GtkWidget* CreateButton(GtkControlWindow* control, const char* text) {
    GtkWidget* button = gtk_button_new_with_label(text);
    control->isButton = true;
    control->label = gtk_bin_get_child(GTK_BIN(button));
    g_signal_connect(button, "clicked", G_CALLBACK(OnButtonClicked), control);
    return button;
}

// A label at the top left of a holder that clips it to the control's
// rectangle: text past the right or bottom edge is cut, as Windows cuts it,
// and the window never grows for it. The clip is a layout, which asks for
// no room of its own and draws its children in its own window; the label
// wraps at the control's width. The holder is a frame around it, with a
// border for a bordered control.
GtkWidget* CreateStatic(GtkControlWindow* control, const char* text, int width) {
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
    if ((control->style & kStaticTypeMask) != SS_LEFTNOWORDWRAP) {
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    }
    control->label = label;

    const bool bordered = (control->style & WS_BORDER) != 0;
    GtkWidget* clip = gtk_layout_new(nullptr, nullptr);
    gtk_layout_put(GTK_LAYOUT(clip), label, 0, 0);
    gtk_widget_set_size_request(label, bordered ? width - 2 : width, -1);
    GtkWidget* holder = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(holder), bordered ? GTK_SHADOW_IN : GTK_SHADOW_NONE);
    gtk_container_add(GTK_CONTAINER(holder), clip);
    return holder;
}

}  // namespace

std::unique_ptr<GtkControlWindow> CreateGtkControl(GtkDialogWindow* dialog,
                                                   const DialogControlTemplate& row,
                                                   DialogBaseUnits base, GtkFixed* fixed) {
    auto control = std::make_unique<GtkControlWindow>();
    control->dialog = dialog;
    control->id = row.id;
    control->style = row.style;
    control->isButton = false;
    control->text = Utf8ToCp932(row.text);
    if (g_ascii_strcasecmp(row.className, "Button") == 0) {
        control->widget = CreateButton(control.get(), row.text);
    } else if (g_ascii_strcasecmp(row.className, "Static") == 0) {
        control->widget =
            CreateStatic(control.get(), row.text, DialogUnitsToPixelsX(row.width, base));
    } else {
        return nullptr;
    }
    // Assistive technology finds a control by its number, as UI Automation
    // does on Windows.
    const std::string number = std::to_string(row.id);
    GtkWidget* shown = control->isButton ? control->widget : control->label;
    atk_object_set_accessible_id(gtk_widget_get_accessible(shown), number.c_str());
    gtk_widget_set_sensitive(control->widget, (row.style & WS_DISABLED) == 0);
    gtk_widget_set_size_request(control->widget, DialogUnitsToPixelsX(row.width, base),
                                DialogUnitsToPixelsY(row.height, base));
    gtk_fixed_put(fixed, control->widget, DialogUnitsToPixelsX(row.x, base),
                  DialogUnitsToPixelsY(row.y, base));
    return control;
}
