#include "shell/output_file.h"

#include <cstring>

namespace {

HANDLE CreateForWriting(const char* name) {
    return CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// True when name is missing, or is a file that this program could open for
// writing on its own: then a new file can take its place. A directory, a
// read-only file or one that another program holds open cannot be replaced.
bool CanReplace(const char* name) {
    HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    CloseHandle(file);
    return true;
}

// Creates the deepest missing directory of path whose parent exists, cutting
// path at each backslash from the right. True when the directory it stopped
// at exists now, so that creating the file is worth another try.
bool CreateDeepestDirectory(char* path) {
    for (std::size_t i = std::strlen(path); i-- > 0;) {
        if (path[i] != '\\') continue;
        path[i] = '\0';
        if (CreateDirectoryA(path, nullptr)) return true;
        const DWORD error = GetLastError();
        if (error == ERROR_SUCCESS || error == ERROR_ALREADY_EXISTS) return true;
    }
    return false;
}

std::size_t CountSeparators(const char* path) {
    std::size_t count = 0;
    for (; *path != '\0'; ++path) count += *path == '\\';
    return count;
}

// Creates name, and the directories it needs; INVALID_HANDLE_VALUE when it
// cannot.
HANDLE CreateWithDirectories(const char* name) {
    char path[kOutputPathSize];
    // Each useful pass creates one directory level, so a name needs at most
    // one pass per separator; more would only retry a file that cannot be made.
    const std::size_t passes = CountSeparators(name);
    for (std::size_t pass = 0;; ++pass) {
        HANDLE file = CreateForWriting(name);
        if (file != INVALID_HANDLE_VALUE) return file;
        std::strncpy(path, name, sizeof path - 1);
        path[sizeof path - 1] = '\0';
        if (pass >= passes || !CreateDeepestDirectory(path)) return INVALID_HANDLE_VALUE;
    }
}

PendingOutput* FreeSlot() {
    for (PendingOutput& slot : g_pendingOutputs) {
        if (slot.file == nullptr) return &slot;
    }
    return nullptr;
}

PendingOutput* SlotOf(HANDLE file) {
    if (file == nullptr || file == INVALID_HANDLE_VALUE) return nullptr;
    for (PendingOutput& slot : g_pendingOutputs) {
        if (slot.file == file) return &slot;
    }
    return nullptr;
}

// Fills the slot's names; false when the temporary name would not fit.
bool NameSlot(PendingOutput* slot, const char* name) {
    const std::size_t length = std::strlen(name);
    if (length + sizeof kTempSuffix > sizeof slot->tempName) return false;
    std::memcpy(slot->name, name, length + 1);
    std::memcpy(slot->tempName, name, length);
    std::memcpy(slot->tempName + length, kTempSuffix, sizeof kTempSuffix);
    return true;
}

// Closes the temporary file and moves it over the file it stands for; on
// any failure removes it instead. True when the move took place.
bool Commit(const PendingOutput& slot, bool written) {
    // A flush reports a deferred write error, and keeps a crash from leaving
    // a renamed file whose blocks never reached the disk; the move writes
    // through, so that a replace reported done survives a power cut.
    bool ok = written && FlushFileBuffers(slot.file);
    ok = CloseHandle(slot.file) && ok;
    ok = ok && MoveFileExA(slot.tempName, slot.name,
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileA(slot.tempName);
    return ok;
}

}  // namespace

void ShowDeath() {
    MessageBoxA(nullptr, "death", nullptr, MB_OK);
}

HANDLE OpenOutputFile(const char* name) {
    PendingOutput* slot = FreeSlot();
    if (slot == nullptr || !NameSlot(slot, name) || !CanReplace(name)) {
        ShowDeath();
        return INVALID_HANDLE_VALUE;
    }
    HANDLE file = CreateWithDirectories(slot->tempName);
    if (file == INVALID_HANDLE_VALUE) {
        ShowDeath();
        return INVALID_HANDLE_VALUE;
    }
    slot->file = file;
    return file;
}

bool CloseOutputFile(HANDLE file, bool written) {
    PendingOutput* slot = SlotOf(file);
    // No slot: OpenOutputFile failed and has shown its box already.
    if (slot == nullptr) {
        CloseHandle(file);
        return false;
    }
    const bool ok = Commit(*slot, written);
    *slot = PendingOutput{};
    if (!ok) ShowDeath();
    return ok;
}
