// The widgets that stand for a template's controls.
#ifndef RANDOMSONG_PLATFORM_GTK_CONTROLS_H
#define RANDOMSONG_PLATFORM_GTK_CONTROLS_H

#include <memory>

#include "platform/dialog_resource.h"
#include "platform/gtk_dialog_units.h"
#include "platform/gtk_windows.h"

// Makes the control of row and places it on fixed at the row's position and
// size. Null for a class the layer does not know.
std::unique_ptr<GtkControlWindow> CreateGtkControl(GtkDialogWindow* dialog,
                                                   const DialogControlTemplate& row,
                                                   DialogBaseUnits base, GtkFixed* fixed);

#endif  // RANDOMSONG_PLATFORM_GTK_CONTROLS_H
