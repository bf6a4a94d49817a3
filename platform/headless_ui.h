// The user interface of a program without a display: message boxes go to
// standard error, and a dialog, if one is made, only keeps its texts.
#ifndef RANDOMSONG_PLATFORM_HEADLESS_UI_H
#define RANDOMSONG_PLATFORM_HEADLESS_UI_H

#include "platform/winapi.h"

// A dialog whose controls hold the texts set on them, for GetWindowTextA.
HWND HeadlessCreateDialog();
void HeadlessDestroyDialog(HWND dialog);

// The message boxes shown so far whose text is text (CP932); all of them
// when text is null.
unsigned HeadlessMessageBoxCount(const char* text);

// Forgets the message boxes shown so far, so that a long run keeps no record
// of them; the counts start again from 0.
void HeadlessForgetMessageBoxes();

// The caption of the last message box, empty when none was shown or it had
// the default caption.
const char* HeadlessLastCaption();

// Makes every later message box run hook once it is recorded, as something
// the user does while the box is up (a press of another button, say); null
// for none. The hook runs inside MessageBoxA, so it may show boxes itself.
void HeadlessSetMessageBoxHook(void (*hook)());

#endif  // RANDOMSONG_PLATFORM_HEADLESS_UI_H
