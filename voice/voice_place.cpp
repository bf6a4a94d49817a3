/*
 * Builds the path in the caller's buffer: the program's own path is cut after its last separator,
 * then the places in kPlaces are written over the rest in turn until a file turns up. The folder
 * part stays in the buffer throughout, so only its length is handed on.
 */
#include "voice/voice_place.h"

#include <cstring>

#include "platform/winapi.h"

namespace {

// RS_VOICE_FILE_NAME and RS_VOICE_INSTALL_DIR (relative to the program's
// folder) come from the build, which fetched the voice and installs it.
constexpr const char* kPlaces[] = {"", RS_VOICE_INSTALL_DIR "/"};

// The separator counts too: "C:\rs\a.exe" gives 6. Without one, 0 makes the place start the path.
std::size_t FolderLength(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    const char* last = slash > backslash ? slash : backslash;
    return last != nullptr ? static_cast<std::size_t>(last - path) + 1 : 0;
}

bool PutPlace(char* path, std::size_t capacity, std::size_t folder, const char* place) {
    const std::size_t placeSize = std::strlen(place);
    const std::size_t nameSize = std::strlen(RS_VOICE_FILE_NAME);
    if (folder + placeSize + nameSize + 1 > capacity) return false;
    std::memcpy(path + folder, place, placeSize);
    std::memcpy(path + folder + placeSize, RS_VOICE_FILE_NAME, nameSize + 1);
    return true;
}

}  // namespace

bool FindBundledVoice(char* path, std::size_t capacity) {
    const DWORD length = GetModuleFileNameA(nullptr, path, static_cast<DWORD>(capacity));
    // A length equal to capacity means the path was cut short.
    if (length == 0 || length >= capacity) return false;
    const std::size_t folder = FolderLength(path);
    for (const char* place : kPlaces) {
        if (!PutPlace(path, capacity, folder, place)) return false;
        const DWORD attributes = GetFileAttributesA(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return true;
    }
    // The loop left the last place in path, so the first is written again.
    return PutPlace(path, capacity, folder, kPlaces[0]);
}
