#pragma once
// What the controls of a window need from it: its control set, which decides where they go, and
// what lies beneath them.
#include <windows.h>

#include "canvas/control_set.h"
#include "platform/win32/dib.h"

namespace platform::win32 {

// Whether `hwnd` covers `r` now: in its parent's client coordinates, or the screen's for a
// window without a parent. A move there would change nothing.
bool windowCovers(HWND hwnd, const canvas::PixelRect& r);

class CanvasHost {
public:
    virtual ~CanvasHost() = default;
    virtual HWND hwnd() const = 0;
    // The window's controls: their design, layout, visibility, stacking, focus and looks.
    virtual canvas::ControlSet& controls() = 0;
    virtual const canvas::ControlSet& controls() const = 0;
    // Whether the window is up; the control set puts off what a hidden window need not do yet.
    virtual bool onScreen() const = 0;
    // What the window shows under `area` (canvas coordinates: (0, 0) is the layout's canvas's top
    // left), drawn into `surface` from its top left: the background, scaled afresh for just that
    // part, and black off the canvas or where the window has no picture. The window keeps no
    // screen-sized copy of its background.
    virtual void drawBackdrop(Dib& surface, const canvas::PixelRect& area) const = 0;
    // A 32-bit surface of at least width x height to compose a control in before it goes to the
    // screen; one for all the window's controls, which paint one at a time.
    virtual Dib& scratchSurface(int width, int height) = 0;
    // The design changed the tab order or the set of controls.
    virtual void controlsChanged() = 0;
    // A control came up or went: the keyboard focus may need a new home.
    virtual void controlShownOrHidden() = 0;
};

}  // namespace platform::win32
