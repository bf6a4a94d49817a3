// The standard streams and the arguments of a console program, the same on
// every system: bytes out unchanged, arguments in as UTF-8.
#ifndef RANDOMSONG_PLATFORM_CONSOLE_H
#define RANDOMSONG_PLATFORM_CONSOLE_H

// Makes standard output and error carry the bytes written to them as they
// are, and a console read them as UTF-8. On Windows the C library would
// otherwise turn each LF into CR LF, and a console would read the bytes in
// its own code page. Elsewhere a write to a closed pipe fails instead of
// ending the program, as it does on Windows.
void PrepareConsoleOutput();

// main's arguments as UTF-8, with *argc their count. On Windows they come
// from the wide command line, as the C library hands them over in the
// system's code page, which may have no form for some characters; the texts
// then live until the program ends. Elsewhere, and when the wide command
// line cannot be read, argv itself.
char** Utf8Arguments(int* argc, char** argv);

#endif  // RANDOMSONG_PLATFORM_CONSOLE_H
