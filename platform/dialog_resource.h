// The dialog templates a program carries, as the Linux layer reads them.
// On Windows the resource compiler links them into the program instead.
#ifndef RANDOMSONG_PLATFORM_DIALOG_RESOURCE_H
#define RANDOMSONG_PLATFORM_DIALOG_RESOURCE_H

#include "platform/winapi.h"

// One control of a template. Texts are UTF-8; dimensions are dialog units.
struct DialogControlTemplate {
    const char* text;
    int id;
    const char* className;  // "Button" or "Static"
    DWORD style;            // without the WS_CHILD | WS_VISIBLE every control has
    int x, y, width, height;
};

struct DialogTemplate {
    WORD id;
    const char* caption;
    const char* fontName;
    int fontSize;  // points
    DWORD style;
    int x, y, width, height;  // the client area, in dialog units
    const DialogControlTemplate* controls;  // in template order
    unsigned controlCount;
};

// The template of resource number id, or null when the program has none.
// The program defines it next to its procedures.
const DialogTemplate* FindDialogTemplate(WORD id);

#endif  // RANDOMSONG_PLATFORM_DIALOG_RESOURCE_H
