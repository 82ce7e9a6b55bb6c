#pragma once
// Where the drawing surfaces report their size. The launcher itself counts nothing: its
// definition (surface_count.cpp) is empty. The memory benchmark's build of the launcher links the
// heap probe (bench/startup/heap_probe.cpp) in its place, which keeps the figures.
#include <cstddef>

namespace platform::win32 {

// A drawing surface of this many bytes was made (positive) or released (negative).
void noteSurfaceBytes(std::ptrdiff_t bytes);

}  // namespace platform::win32
