// The program's main() on Linux: GTK first, then the Windows entry point.
#include <gtk/gtk.h>

#include <string>

#include "platform/winapi.h"

namespace {

char g_instance;  // its address stands for the program's instance handle

// Finding the icon reads the icon themes, which takes longer than making the
// whole dialog: it waits until the first window is up, then that window and
// every later one gets it.
gboolean SetProgramIcon(gpointer) {
    gtk_window_set_default_icon_name("randomsong");
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w != nullptr; w = w->next) {
        gtk_window_set_icon_name(GTK_WINDOW(w->data), "randomsong");
    }
    g_list_free(windows);
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display the dialog cannot be made; WinMain then ends quietly,
    // as the program does on Windows when its dialog fails.
    gtk_init_check(&argc, &argv);
    g_idle_add(SetProgramIcon, nullptr);
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(reinterpret_cast<HINSTANCE>(&g_instance), nullptr, commandLine.data(),
                   SW_SHOWNORMAL);
}
