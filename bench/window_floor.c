/* The least a GTK program does to put a window with Japanese text on the
 * screen: a top-level window holding one label, shown at once. The window
 * benchmark measures randomsong's start against it. */
#include <gtk/gtk.h>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "floor");
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_container_add(GTK_CONTAINER(window), gtk_label_new("\xE7\x94\x9F\xE6\x88\x90"));  /* 生成 */
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
