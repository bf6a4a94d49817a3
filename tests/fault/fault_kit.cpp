/*
 * Arms one-shot faults and measures how a press of the program copes with them. Linker-wrapped
 * versions of malloc, calloc, iconv_open and ReadFile consult three globals, fail or run an action
 * when one is armed, and otherwise pass straight to the real function. Those globals belong to the
 * process, so a fault armed inside a forked child ends with that child. A child can hand back only
 * an exit status, which is why box counts are packed into a small integer and unpacked by the
 * parent.
 */
#include "fault_kit.h"

#include <dirent.h>
#include <iconv.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/globals.h"
#include "music/generate.h"
#include "platform/headless_ui.h"
#include "platform/winapi.h"
#include "shell/resource.h"
#include "tests/testkit.h"

namespace {

std::function<void()> g_beforeRead;  // run by the next ReadFile, then dropped
std::size_t g_failingSize = 0;       // the next allocation of this size fails; 0 for none
bool g_failConverterOpen = false;    // the next iconv_open fails

// Whether an allocation of size fails; a failure is used up.
bool AllocationFails(std::size_t size) {
    if (g_failingSize == 0 || size != g_failingSize) return false;
    // Disarmed before the failure is reported, so a retry of the same size succeeds.
    g_failingSize = 0;
    return true;
}

}  // namespace

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
iconv_t __real_iconv_open(const char* to, const char* from);

void* __wrap_malloc(std::size_t size) {
    return AllocationFails(size) ? nullptr : __real_malloc(size);
}

void* __wrap_calloc(std::size_t count, std::size_t size) {
    return AllocationFails(count * size) ? nullptr : __real_calloc(count, size);
}

iconv_t __wrap_iconv_open(const char* to, const char* from) {
    if (!std::exchange(g_failConverterOpen, false)) return __real_iconv_open(to, from);
    // iconv_open reports an unsupported conversion as EINVAL with the handle value -1, so callers
    // take their ordinary error path.
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}
}

void FailNextAllocation(std::size_t size) {
    // Stays armed until an allocation of exactly this size comes; pass 0 to disarm one that may
    // not have been reached.
    g_failingSize = size;
}

void FailNextConverterOpen(bool fail) {
    g_failConverterOpen = fail;
}

// The link wraps the system code's ReadFile (see CMakeLists.txt): its calls
// come here, and the real one is reached under the __real_ name.
BOOL WINAPI RealReadFile(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED) __asm__(
    "__real__Z8ReadFilePvS_jPjP11OVERLAPPED_");
// The labels spell out the mangled symbol, so a change to ReadFile's parameter types needs both
// strings changed too.
BOOL WINAPI WrappedReadFile(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED) __asm__(
    "__wrap__Z8ReadFilePvS_jPjP11OVERLAPPED_");

BOOL WINAPI WrappedReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD done,
                            LPOVERLAPPED overlapped) {
    // Emptied before it runs, so an action that itself reads through this wrapper does not start
    // again.
    if (g_beforeRead) std::exchange(g_beforeRead, nullptr)();
    return RealReadFile(file, buffer, size, done, overlapped);
}

void BeforeNextRead(std::function<void()> action) {
    g_beforeRead = std::move(action);
}

int RunInChild(const std::function<int()>& body) {
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    // _exit: the child must not run the parent's exit handlers or tests.
    if (child == 0) _exit(body());
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    // Only the low eight bits survive an exit, so body must return 0 to 255.
    return WEXITSTATUS(status);
}

int RunUnprivileged(const std::function<int()>& body) {
    // Reserved: a body that returns 125 itself is reported as -1.
    constexpr int kCannotDrop = 125;
    const bool root = geteuid() == 0;
    const passwd* nobody = root ? getpwnam("nobody") : nullptr;
    if (root && nobody == nullptr) return -1;
    const uid_t uid = root ? nobody->pw_uid : 0;
    const gid_t gid = root ? nobody->pw_gid : 0;
    const int status = RunInChild([&] {
        // The user goes last, since without root the group calls would be refused.
        if (root && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
            return kCannotDrop;
        }
        return body();
    });
    return status == kCannotDrop ? -1 : status;
}

unsigned CountOpenHandles() {
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) return 0;
    unsigned count = 0;
    while (const dirent* entry = readdir(fds)) count += entry->d_name[0] != '.';
    closedir(fds);
    // With 0, 1 and 2 open, the listing shows four entries and the result is 3.
    return count - 1;  // the one that lists them
}

Outputs ReadOutputs() {
    return {ReadBytes("tmp.txt"), ReadBytes("random.mid")};
}

Outputs PlantEarlierOutputs() {
    const Outputs earlier = {"earlier lyrics\r\n" + std::string(3000, 'l'),
                             "MThd earlier song" + std::string(5000, 's')};
    WriteBytes("tmp.txt", earlier.lyrics);
    WriteBytes("random.mid", earlier.song);
    return earlier;
}

Boxes Press(unsigned tick) {
    const unsigned deaths = HeadlessMessageBoxCount("death");
    const unsigned all = HeadlessMessageBoxCount(nullptr);
    GenerateSongFromTick(tick, {}, nullptr);
    Boxes boxes;
    boxes.deaths = HeadlessMessageBoxCount("death") - deaths;
    // Any box not captioned "death" counts as a source failure.
    boxes.sourceFailures = HeadlessMessageBoxCount(nullptr) - all - boxes.deaths;
    return boxes;
}

int PackBoxes(const Boxes& boxes) {
    // Two deaths give 2 and one source failure gives 8; deaths must stay below 8 to unpack
    // correctly.
    return static_cast<int>(boxes.deaths + 8 * boxes.sourceFailures);
}

Boxes UnpackBoxes(int status) {
    // No packed status yields 99 deaths, so a failed child cannot match an expected count.
    if (status < 0) return {99, 99};
    return {static_cast<unsigned>(status % 8), static_cast<unsigned>(status / 8)};
}

std::string TestNameOf(const char* name) {
    std::string out;
    for (const char* p = name; *p != '\0'; ++p) {
        // The cast matters because isalnum is undefined for negative char values; "tmp.txt held
        // open" becomes "tmp_txt_held_open".
        out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return out;
}

std::string ShownText() {
    char text[8192];
    const int n = GetWindowTextA(GetDlgItem(g_dialog, IDC_RESULT), text, sizeof text);
    return std::string(text, static_cast<std::size_t>(n));
}

std::string ExampleSource() {
    return ReadBytes(SourcePath("examples/source.txt"));
}
