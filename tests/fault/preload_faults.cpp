// Loaded into songgen with LD_PRELOAD to make what a press needs fail the
// way a poor system would fail it: with RS_FAIL_ALLOCATION=N set, every
// malloc or calloc of exactly N bytes; with RS_FAIL_ICONV set, every
// iconv_open, as where iconv has no CP932 module.
#include <dlfcn.h>
#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);

namespace {

// getenv allocates nothing, so it is safe to ask it from within malloc.
bool AllocationFails(std::size_t size) {
    const char* failing = std::getenv("RS_FAIL_ALLOCATION");
    return failing != nullptr && std::strtoull(failing, nullptr, 10) == size;
}

}  // namespace

void* malloc(std::size_t size) {
    return AllocationFails(size) ? nullptr : __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    return AllocationFails(count * size) ? nullptr : __libc_calloc(count, size);
}

iconv_t iconv_open(const char* to, const char* from) {
    if (std::getenv("RS_FAIL_ICONV") == nullptr) {
        using Open = iconv_t (*)(const char*, const char*);
        return reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"))(to, from);
    }
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}
}
