#include "platform/win32/surface_count.h"

namespace platform::win32 {

// Nothing to count in the launcher as it ships; the heap probe's definition replaces this one.
void noteSurfaceBytes(std::ptrdiff_t) {}

}  // namespace platform::win32
