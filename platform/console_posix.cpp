// The console of a POSIX system takes bytes and gives UTF-8 arguments as they are.
#include "platform/console.h"

void PrepareConsoleOutput() {}

char** Utf8Arguments(int*, char** argv) {
    return argv;
}
