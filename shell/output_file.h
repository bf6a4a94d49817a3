// Creating the program's output files.
#ifndef RANDOMSONG_SHELL_OUTPUT_FILE_H
#define RANDOMSONG_SHELL_OUTPUT_FILE_H

#include "platform/winapi.h"

constexpr unsigned kOutputPathSize = 260;

// Creates name for writing, replacing a file of that name, and creates the
// directories a backslash-separated name needs. When it cannot, shows the
// "death" box and returns INVALID_HANDLE_VALUE, on which writes fail without
// effect; the caller writes and closes the handle either way.
HANDLE OpenOutputFile(const char* name);

#endif  // RANDOMSONG_SHELL_OUTPUT_FILE_H
