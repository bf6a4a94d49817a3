// The Win32 calls the system code is written against. On Windows this is
// the real <windows.h>; elsewhere it declares the same small subset, which
// the rest of platform/ implements over POSIX and GTK.
#ifndef RANDOMSONG_PLATFORM_WINAPI_H
#define RANDOMSONG_PLATFORM_WINAPI_H

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// The system's texts are CP932 bytes, which the A calls of Windows would read
// in the system's own code page, so that a Windows whose code page is not 932
// would show them garbled. The user-interface calls that take or give texts,
// and those the headless layer replaces, are therefore the program's own:
// win32_ui.cpp converts the texts and calls the W functions, headless_ui.cpp
// works without a display. The system code keeps the Windows names.
INT_PTR WINAPI RsDialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                                 DLGPROC procedure, LPARAM param);
BOOL WINAPI RsEndDialog(HWND dialog, INT_PTR result);
HWND WINAPI RsGetDlgItem(HWND dialog, int id);
BOOL WINAPI RsSetWindowTextA(HWND window, LPCSTR text);
int WINAPI RsGetWindowTextA(HWND window, LPSTR text, int size);
int WINAPI RsMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Defined by the one file that implements these over the real user32 calls.
#ifndef RANDOMSONG_WIN32_UI
#define DialogBoxParamA RsDialogBoxParamA
#define EndDialog RsEndDialog
#define GetDlgItem RsGetDlgItem
#define SetWindowTextA RsSetWindowTextA
#define GetWindowTextA RsGetWindowTextA
#define MessageBoxA RsMessageBoxA
#endif

#else

#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef unsigned int UINT;
typedef char CHAR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t INT_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef void* HANDLE;
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct SECURITY_ATTRIBUTES_* LPSECURITY_ATTRIBUTES;
typedef struct OVERLAPPED_* LPOVERLAPPED;

#define WINAPI
#define CALLBACK
#define WINAPIV

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define INVALID_HANDLE_VALUE ((HANDLE)(std::intptr_t)-1)

// Access, sharing, creation and attribute values for CreateFileA.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_TYPE_UNKNOWN 0x0000u
#define FILE_TYPE_DISK 0x0001u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_DEVICE 0x00000040u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

// The GetLastError values the layer reports.
#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_TOO_MANY_OPEN_FILES 4u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_WRITE_FAULT 29u
#define ERROR_READ_FAULT 30u
#define ERROR_SHARING_VIOLATION 32u
#define ERROR_FILE_EXISTS 80u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_DISK_FULL 112u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_FILENAME_EXCED_RANGE 206u

// Window messages, commands and message box values.
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_CLOSE 0x0010u
#define IDOK 1
#define IDCANCEL 2
#define MB_OK 0x00000000u
#define MB_ICONERROR 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONINFORMATION 0x00000040u

// Window and control styles used by the dialog template.
#define WS_CAPTION 0x00C00000u
#define WS_SYSMENU 0x00080000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_BORDER 0x00800000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define DS_SETFONT 0x00000040u
#define DS_MODALFRAME 0x00000080u
#define DS_CENTER 0x00000800u
#define SS_LEFT 0x00000000u
#define SS_LEFTNOWORDWRAP 0x0000000Cu
#define BS_PUSHBUTTON 0x00000000u
#define SW_SHOWNORMAL 1

#define LOWORD(l) ((WORD)(((ULONG_PTR)(l)) & 0xffff))
#define MAKEWPARAM(l, h) ((WPARAM)(((DWORD)(WORD)(l)) | (((DWORD)(WORD)(h)) << 16)))
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))

// Files. Names are relative to the current directory; a backslash separates
// directories as it does on Windows. A handle refused by CreateFileA is
// INVALID_HANDLE_VALUE, and reads, writes and closes on it fail harmlessly.
// CreateFileA opens regular files only: a directory, FIFO, device or socket
// is refused without waiting on it.
HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES security, DWORD disposition,
                          DWORD flags, HANDLE templateFile);
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD done,
                     LPOVERLAPPED overlapped);
BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD done,
                      LPOVERLAPPED overlapped);
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh);
// FILE_TYPE_DISK for an open file, the only kind CreateFileA opens here;
// FILE_TYPE_UNKNOWN for an invalid handle.
DWORD WINAPI GetFileType(HANDLE file);
BOOL WINAPI FlushFileBuffers(HANDLE file);
BOOL WINAPI CloseHandle(HANDLE object);
// What a name is: FILE_ATTRIBUTE_DIRECTORY for a directory,
// FILE_ATTRIBUTE_NORMAL for a regular file, FILE_ATTRIBUTE_DEVICE for anything
// else (FIFO, device, socket); INVALID_FILE_ATTRIBUTES, with GetLastError
// set, when nothing by that name can be seen.
DWORD WINAPI GetFileAttributesA(LPCSTR name);
BOOL WINAPI CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES security);
BOOL WINAPI DeleteFileA(LPCSTR name);
// With MOVEFILE_WRITE_THROUGH, returns once the rename is on disk: the
// folder that holds to is flushed after it.
BOOL WINAPI MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD error);

// Milliseconds since the system started, wrapping every 49.7 days.
DWORD WINAPI GetTickCount(void);

// The path of the program's own executable (module null, the only one
// known here) at name, terminated; returns its length, or 0 when it cannot
// be had; a path of size bytes or more is cut to size - 1 and returns size.
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR name, DWORD size);

// User interface. Texts are CP932 bytes.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName,
                               HWND owner, DLGPROC procedure, LPARAM param);
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
HWND WINAPI GetDlgItem(HWND dialog, int id);
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);
int WINAPI GetWindowTextA(HWND window, LPSTR text, int size);
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int WINAPIV wsprintfA(LPSTR out, LPCSTR format, ...);

// The program's entry point, which the layer's main() calls.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

#endif  // _WIN32

#endif  // RANDOMSONG_PLATFORM_WINAPI_H
