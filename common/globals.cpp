/*
 * Defines the program-wide variables, each starting at zero, null or the first value of its enum.
 */
#include "common/globals.h"

HWND g_dialog = nullptr;
KeyState g_keyState = {};
std::uint32_t g_randomState = 0;
SourceRefusal g_sourceRefusal = kSourceUsable;
std::uint32_t g_sourceSize = 0;
SourceEncoding g_sourceEncoding = kEncodingCp932;
bool g_generating = false;
PendingOutput g_pendingOutputs[kPendingOutputCapacity] = {};
