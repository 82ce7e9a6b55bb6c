// Wuffs' GIF decoder, compiled once for the program (canvas/CMakeLists.txt quiets its warnings).
#include "canvas/wuffs_modules.h"
#define WUFFS_IMPLEMENTATION
#include "wuffs-v0.3.c"
