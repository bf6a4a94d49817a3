// Creating the program's output files. An output file is written whole or
// not at all: its bytes go to a temporary file in the same folder, which
// replaces the file in one step when the writer closes it with every byte
// written. Until then, and whenever a step before the replace fails, the
// earlier file keeps its content; when only the folder's flush after the
// replace fails, the new file is in place and the failure is still shown.
#ifndef RANDOMSONG_SHELL_OUTPUT_FILE_H
#define RANDOMSONG_SHELL_OUTPUT_FILE_H

#include "common/globals.h"
#include "platform/winapi.h"

// Appended to an output name for its temporary file.
constexpr char kTempSuffix[] = ".new";

// The "death" box: an output, or what it needs, could not be had.
void ShowDeath();

// Opens a temporary file for writing name, creating the directories that a
// backslash-separated name needs. When name exists but could not be
// replaced (a directory, a read-only file, a file another program holds
// open) or the temporary file cannot be made, shows the "death" box and
// returns INVALID_HANDLE_VALUE, on which writes fail without effect. The
// caller writes to the handle and hands it to CloseOutputFile either way.
HANDLE OpenOutputFile(const char* name);

// Closes a handle from OpenOutputFile. When written is true (every write
// succeeded, with all its bytes), the file is flushed and replaces the file
// it was opened for; otherwise, or when that fails, the temporary file is
// removed and the "death" box shown, unless OpenOutputFile showed it already.
// True when name now holds the new bytes.
bool CloseOutputFile(HANDLE file, bool written);

#endif  // RANDOMSONG_SHELL_OUTPUT_FILE_H
