/* The main dialog's template: the one definition that the resource script
   and the Linux layer both read. Texts are UTF-8; dimensions are dialog
   units. Plain preprocessor text, so that the resource compiler takes it. */
#ifndef RANDOMSONG_SHELL_DIALOG_TEMPLATE_H
#define RANDOMSONG_SHELL_DIALOG_TEMPLATE_H

#include "common/program_title.h"
#include "shell/resource.h"

#define MAIN_DIALOG_X 22
#define MAIN_DIALOG_Y 17
#define MAIN_DIALOG_WIDTH 269
#define MAIN_DIALOG_HEIGHT 161
#define MAIN_DIALOG_STYLE (DS_MODALFRAME | WS_CAPTION | WS_SYSMENU | DS_SETFONT)
#define MAIN_DIALOG_CAPTION RS_PROGRAM_TITLE
#define MAIN_DIALOG_FONT_SIZE 10
#define MAIN_DIALOG_FONT_NAME "ＭＳ ゴシック"

/* The controls in template order (which is also the tab order):
   X(text, id, class, style, x, y, width, height). Every control is also
   WS_CHILD | WS_VISIBLE. */
#define MAIN_DIALOG_CONTROLS(X)                                                          \
    X("調の名前", IDC_KEY_NAME, "Static", SS_LEFT | WS_GROUP, 5, 5, 40, 8)               \
    X("-", IDC_KEY_DOWN, "Button", BS_PUSHBUTTON | WS_TABSTOP, 55, 5, 15, 10)             \
    X("生成", IDC_GENERATE, "Button", BS_PUSHBUTTON | WS_TABSTOP, 135, 5, 25, 10)         \
    X("60 62 64 65...", IDC_SCALE_NOTES, "Static", SS_LEFTNOWORDWRAP | WS_GROUP, 5, 20,  \
      150, 8)                                                                             \
    X("+", IDC_KEY_UP, "Button", BS_PUSHBUTTON | WS_TABSTOP, 75, 5, 15, 10)               \
    X("結果出力", IDC_RESULT, "Static", SS_LEFT | WS_BORDER | WS_GROUP, 5, 35, 260, 120)

#endif /* RANDOMSONG_SHELL_DIALOG_TEMPLATE_H */
