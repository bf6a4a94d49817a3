// The program's main() on Linux: GTK first, then the Windows entry point.
#include <gtk/gtk.h>

#include <string>

#include "platform/winapi.h"

namespace {

char g_instance;  // its address stands for the program's instance handle

}  // namespace

int main(int argc, char** argv) {
    // Without a display the dialog cannot be made; WinMain then ends quietly,
    // as the program does on Windows when its dialog fails.
    gtk_init_check(&argc, &argv);
    gtk_window_set_default_icon_name("randomsong");
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(reinterpret_cast<HINSTANCE>(&g_instance), nullptr, commandLine.data(),
                   SW_SHOWNORMAL);
}
