// The memory benchmark's heap probe, linked into a build of the launcher of its own
// (launcher_heap_probe.exe), never into the launcher that ships. It counts what the launcher itself
// holds in memory, apart from what Wine or Windows hold for it: the bytes of its C++ allocations
// (it replaces the global operator new and delete) and of its drawing surfaces (it replaces the
// launcher's empty noteSurfaceBytes), now and at their peak. With the environment variable
// LAUNCHER_HEAP_REPORT naming a file, the figures are written there every 100 ms.
#include "platform/win32/surface_count.h"

#include <windows.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <new>

namespace platform::win32 {
namespace {

struct Gauge {
    std::atomic<std::ptrdiff_t> now{0}, peak{0};
    void add(std::ptrdiff_t bytes) {
        const std::ptrdiff_t value = now.fetch_add(bytes, std::memory_order_relaxed) + bytes;
        std::ptrdiff_t high = peak.load(std::memory_order_relaxed);
        while (value > high && !peak.compare_exchange_weak(high, value, std::memory_order_relaxed)) {
        }
    }
};

Gauge& allocations() {
    static Gauge gauge;
    return gauge;
}

Gauge& surfaces() {
    static Gauge gauge;
    return gauge;
}

// Everything the C runtime's heap holds for us, C++ allocations and the picture decoder's alike.
std::size_t crtHeapInUse() {
    std::size_t total = 0;
    _HEAPINFO entry{};
    while (_heapwalk(&entry) == _HEAPOK)
        if (entry._useflag == _USEDENTRY) total += entry._size;
    return total;
}

DWORD WINAPI reportLoop(void* parameter) {
    const auto* path = static_cast<const wchar_t*>(parameter);
    // Each report is written beside the file and then put in its place, so that a reader never
    // finds it cut short (truncated and half written, as rewriting it in place would leave it).
    static wchar_t written[MAX_PATH + 8];
    std::swprintf(written, MAX_PATH + 8, L"%ls.new", path);
    for (;;) {
        if (FILE* out = _wfopen(written, L"w")) {
            std::fprintf(out, "new_bytes %ld\nnew_peak %ld\nsurface_bytes %ld\nsurface_peak %ld\ncrt_heap_bytes %lu\n",
                         static_cast<long>(allocations().now.load()), static_cast<long>(allocations().peak.load()),
                         static_cast<long>(surfaces().now.load()), static_cast<long>(surfaces().peak.load()),
                         static_cast<unsigned long>(crtHeapInUse()));
            if (std::fclose(out) == 0) MoveFileExW(written, path, MOVEFILE_REPLACE_EXISTING);
        }
        Sleep(100);
    }
}

// Started before main when the variable is set.
const bool kReporting = [] {
    static wchar_t path[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"LAUNCHER_HEAP_REPORT", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    HANDLE thread = CreateThread(nullptr, 0, reportLoop, path, 0, nullptr);
    if (thread == nullptr) return false;
    CloseHandle(thread);
    return true;
}();

void* allocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    allocations().add(static_cast<std::ptrdiff_t>(_msize(p)));
    return p;
}

void release(void* p) noexcept {
    if (p == nullptr) return;
    allocations().add(-static_cast<std::ptrdiff_t>(_msize(p)));
    std::free(p);
}

}  // namespace

void noteSurfaceBytes(std::ptrdiff_t bytes) { surfaces().add(bytes); }

}  // namespace platform::win32

// Every C++ allocation of the program goes through the counting pair above.
void* operator new(std::size_t size) { return platform::win32::allocate(size); }
void* operator new[](std::size_t size) { return platform::win32::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return platform::win32::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { platform::win32::release(p); }
void operator delete[](void* p) noexcept { platform::win32::release(p); }
void operator delete(void* p, std::size_t) noexcept { platform::win32::release(p); }
void operator delete[](void* p, std::size_t) noexcept { platform::win32::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { platform::win32::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { platform::win32::release(p); }
