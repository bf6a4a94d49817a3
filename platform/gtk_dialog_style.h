// The look of a dialog: its font, and controls as compact as the dialog
// units make them.
#ifndef RANDOMSONG_PLATFORM_GTK_DIALOG_STYLE_H
#define RANDOMSONG_PLATFORM_GTK_DIALOG_STYLE_H

#include <gtk/gtk.h>

#include <string>

// Gives window the widget name and styles it and everything in it: families
// (comma-separated) at pixelSize, buttons without the theme's minimum size
// and padding, static holders without scroll shading. The caller removes
// the returned provider from the screen when the window goes.
GtkCssProvider* ApplyDialogStyle(GtkWidget* window, const std::string& name,
                                 const std::string& families, int pixelSize);

#endif  // RANDOMSONG_PLATFORM_GTK_DIALOG_STYLE_H
