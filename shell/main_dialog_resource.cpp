// The program's dialog resources for the Linux layer, made from the same
// template header that the Windows resource script includes.
#include "platform/dialog_resource.h"
#include "shell/dialog_template.h"

namespace {

#define RS_CONTROL_ROW(text, id, className, style, x, y, width, height) \
    {text, id, className, style, x, y, width, height},

const DialogControlTemplate kMainControls[] = {MAIN_DIALOG_CONTROLS(RS_CONTROL_ROW)};

#undef RS_CONTROL_ROW

const DialogTemplate kMainDialog = {
    IDD_MAIN,          MAIN_DIALOG_CAPTION, MAIN_DIALOG_FONT_NAME,  MAIN_DIALOG_FONT_SIZE,
    MAIN_DIALOG_STYLE, MAIN_DIALOG_X,       MAIN_DIALOG_Y,          MAIN_DIALOG_WIDTH,
    MAIN_DIALOG_HEIGHT, kMainControls,      sizeof kMainControls / sizeof kMainControls[0],
};

}  // namespace

const DialogTemplate* FindDialogTemplate(WORD id) {
    return id == IDD_MAIN ? &kMainDialog : nullptr;
}
