#pragma once
// Version 6 of the common controls, which gives message boxes and the drive list the system's
// current look, only where they appear. The program's own manifest does not ask for it: a start
// then loads none of it (the library and what it brings cost megabytes and tens of milliseconds,
// and most runs never show a box or the list). A manifest resource of its own asks for it instead,
// and an activation context made from that resource is active around the calls that create those
// windows, so that the system gives them the version-6 classes.

// The manifest resource's id, for the resource script too: above the ids the loader reads itself
// (1 the process's, 2 and 3 a DLL's), so that no loader ever applies it to the whole program.
#define LAUNCHER_CURRENT_LOOK_MANIFEST 101

#ifdef __cplusplus
#include <windows.h>

namespace platform::win32 {

// While it lives, windows this thread creates take the current look. Where the context cannot be
// made (no such resource, an old system), they keep the classic look and nothing fails.
class CurrentLook {
public:
    CurrentLook();
    ~CurrentLook();
    CurrentLook(const CurrentLook&) = delete;
    CurrentLook& operator=(const CurrentLook&) = delete;

private:
    ULONG_PTR cookie_ = 0;
    bool active_ = false;
};

}  // namespace platform::win32
#endif
