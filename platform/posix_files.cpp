// Win32 files over POSIX descriptors. A handle is the descriptor plus one,
// so that no valid handle is null and INVALID_HANDLE_VALUE maps to no
// descriptor at all.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>

#include "platform/winapi.h"

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

HANDLE FromFd(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd) + 1);
}

int ToFd(HANDLE handle) {
    const auto value = reinterpret_cast<std::intptr_t>(handle);
    return value > 0 && value <= INT_MAX ? static_cast<int>(value - 1) : -1;
}

DWORD ErrorFromErrno(int error, bool creating) {
    switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return creating ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EROFS: case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
    case ENOSPC: case EFBIG: case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EIO: return ERROR_WRITE_FAULT;
    default: return ERROR_INVALID_PARAMETER;
    }
}

BOOL Fail(DWORD error) {
    t_lastError = error;
    return FALSE;
}

// Windows names separate directories with backslashes.
std::string PosixPath(LPCSTR name) {
    std::string path = name != nullptr ? name : "";
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

// A disposition that makes the file when it is not there.
bool MayCreate(DWORD disposition) {
    return disposition != OPEN_EXISTING && disposition != TRUNCATE_EXISTING;
}

int AccessFlags(DWORD access) {
    const bool reading = (access & GENERIC_READ) != 0;
    const bool writing = (access & GENERIC_WRITE) != 0;
    return O_CLOEXEC | O_NOCTTY | (reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY);
}

// Opens path as disposition asks; -1 with errno set when it cannot. A
// disposition that may create tries that first, with O_EXCL, so that one
// call says whether the file was there: *created is true when this call
// made it, a new empty regular file.
int OpenPath(const std::string& path, DWORD access, DWORD disposition, bool* created) {
    const int flags = AccessFlags(access);
    const bool mayCreate = MayCreate(disposition);
    *created = false;
    if (mayCreate) {
        const int fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
        *created = fd >= 0;
        if (fd >= 0 || errno != EEXIST || disposition == CREATE_NEW) return fd;
    }
    // What is there already may be a FIFO or a device: never wait on one.
    // O_NONBLOCK then stays, as it changes nothing for a regular file, the
    // only kind this layer hands out.
    return open(path.c_str(), flags | O_NONBLOCK | (mayCreate ? O_CREAT : 0), 0666);
}

// Opening a directory as a file fails on Windows; so it does here, and so
// does a FIFO, device or socket, whose reads could wait without end and
// whose size says nothing of what they deliver.
bool IsRegularFile(int fd) {
    struct stat info = {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// Share mode 0 asks for the file to oneself: an exclusive lock, which any
// other holder of a lock on it refuses. FILE_SHARE_READ alone lets other
// readers in, not one that wants it to itself: a shared lock.
bool LockForShareMode(int fd, DWORD shareMode) {
    if ((shareMode & FILE_SHARE_WRITE) != 0) return true;
    return flock(fd, ((shareMode & FILE_SHARE_READ) != 0 ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
}

bool ExistsAt(const std::string& path) {
    struct stat info = {};
    return stat(path.c_str(), &info) == 0;
}

// Holds an open file to what Windows would grant, truncating it when asked:
// ERROR_SUCCESS, or the error that refuses it. A file this open created needs
// no kind check and no truncation.
DWORD AdmitOpened(int fd, bool created, DWORD shareMode, DWORD disposition) {
    if (!created && !IsRegularFile(fd)) return ERROR_ACCESS_DENIED;
    if (!LockForShareMode(fd, shareMode)) return ERROR_SHARING_VIOLATION;
    const bool truncating = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    if (!created && truncating && ftruncate(fd, 0) != 0) {
        return ErrorFromErrno(errno, disposition != TRUNCATE_EXISTING);
    }
    return ERROR_SUCCESS;
}

// Flushes the folder that holds path, so that a rename into it survives a
// power cut: 0, or the errno of the failure. A file system that cannot
// flush a folder (EINVAL) has nothing there to lose.
int FlushFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    close(fd);
    return error;
}

}  // namespace

DWORD WINAPI GetLastError(void) {
    return t_lastError;
}

void WINAPI SetLastError(DWORD error) {
    t_lastError = error;
}

HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                          DWORD disposition, DWORD, HANDLE) {
    const std::string path = PosixPath(name);
    const bool creating = MayCreate(disposition);
    if (path.empty() || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        Fail(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    bool created = false;
    const int fd = OpenPath(path, access, disposition, &created);
    if (fd < 0) {
        Fail(ErrorFromErrno(errno, creating));
        return INVALID_HANDLE_VALUE;
    }
    const DWORD error = AdmitOpened(fd, created, shareMode, disposition);
    if (error != ERROR_SUCCESS) {
        close(fd);
        Fail(error);
        return INVALID_HANDLE_VALUE;
    }
    // Like Windows, a successful CREATE_ALWAYS or OPEN_ALWAYS says whether it
    // found the file already there.
    const bool reportsExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    t_lastError = reportsExisting && !created ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
    return FromFd(fd);
}

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED) {
    if (done != nullptr) *done = 0;
    const int fd = ToFd(file);
    if (fd < 0) return Fail(ERROR_INVALID_HANDLE);
    auto* bytes = static_cast<unsigned char*>(buffer);
    DWORD total = 0;
    while (total < size) {
        const ssize_t n = read(fd, bytes + total, size - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (done != nullptr) *done = total;
            return Fail(errno == EBADF ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
        }
        if (n == 0) break;  // end of file: a short but successful read
        total += static_cast<DWORD>(n);
    }
    if (done != nullptr) *done = total;
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED) {
    if (done != nullptr) *done = 0;
    const int fd = ToFd(file);
    if (fd < 0) return Fail(ERROR_INVALID_HANDLE);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    DWORD total = 0;
    while (total < size) {
        const ssize_t n = write(fd, bytes + total, size - total);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (done != nullptr) *done = total;
            return Fail(n == 0 ? ERROR_WRITE_FAULT
                               : errno == EBADF ? ERROR_ACCESS_DENIED
                                                : ErrorFromErrno(errno, true));
        }
        total += static_cast<DWORD>(n);
    }
    if (done != nullptr) *done = total;
    return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    struct stat info = {};
    const int fd = ToFd(file);
    if (fd < 0 || fstat(fd, &info) != 0) {
        Fail(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(size >> 32);
    t_lastError = ERROR_SUCCESS;
    return static_cast<DWORD>(size);
}

DWORD WINAPI GetFileType(HANDLE file) {
    if (ToFd(file) < 0) {
        Fail(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    t_lastError = ERROR_SUCCESS;
    return FILE_TYPE_DISK;
}

BOOL WINAPI FlushFileBuffers(HANDLE file) {
    const int fd = ToFd(file);
    if (fd < 0) return Fail(ERROR_INVALID_HANDLE);
    if (fsync(fd) != 0) {
        return Fail(errno == EBADF ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno, true));
    }
    return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE object) {
    const int fd = ToFd(object);
    if (fd < 0 || close(fd) != 0) return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR name) {
    const std::string path = PosixPath(name);
    struct stat info = {};
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        Fail(path.empty() ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno, false));
        return INVALID_FILE_ATTRIBUTES;
    }
    t_lastError = ERROR_SUCCESS;
    if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return S_ISREG(info.st_mode) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_DEVICE;
}

BOOL WINAPI CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES) {
    const std::string path = PosixPath(name);
    if (mkdir(path.c_str(), 0777) != 0) {
        return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno, true));
    }
    t_lastError = ERROR_SUCCESS;
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR name) {
    const std::string path = PosixPath(name);
    if (unlink(path.c_str()) != 0) return Fail(ErrorFromErrno(errno, false));
    return TRUE;
}

BOOL WINAPI MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    const std::string source = PosixPath(from);
    const std::string target = PosixPath(to);
    if ((flags & MOVEFILE_REPLACE_EXISTING) == 0 && ExistsAt(target)) {
        return Fail(ERROR_ALREADY_EXISTS);
    }
    if (rename(source.c_str(), target.c_str()) != 0) return Fail(ErrorFromErrno(errno, false));
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0) {
        if (const int error = FlushFolderOf(target)) return Fail(ErrorFromErrno(error, true));
    }
    return TRUE;
}
