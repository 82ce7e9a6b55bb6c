#pragma once
// What the launcher itself holds in memory, apart from what Wine or Windows hold for it: the
// bytes of its C++ allocations and of its drawing surfaces, now and at their peak. With the
// environment variable LAUNCHER_HEAP_REPORT naming a file, the figures are written there every
// 100 ms (for the memory benchmark); otherwise nothing is written.
#include <cstddef>

namespace platform::win32 {

// A drawing surface of this many bytes was made (positive) or released (negative).
void noteSurfaceBytes(std::ptrdiff_t bytes);

}  // namespace platform::win32
