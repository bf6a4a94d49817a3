// The console of a POSIX system takes bytes and gives UTF-8 arguments as they are.
#include "platform/console.h"

#include <csignal>

// A reader that has gone (a closed pipe) makes a write fail with EPIPE, as
// on Windows, which the program reports, instead of ending it by SIGPIPE.
void PrepareConsoleOutput() {
    std::signal(SIGPIPE, SIG_IGN);
}

char** Utf8Arguments(int*, char** argv) {
    return argv;
}
