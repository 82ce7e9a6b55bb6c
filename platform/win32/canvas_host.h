#pragma once
// What the controls of a window need from it: where the design lands and what lies beneath them.
#include <windows.h>

#include "canvas/canvas_layout.h"
#include "platform/win32/dib.h"

namespace platform::win32 {

class CanvasHost {
public:
    virtual ~CanvasHost() = default;
    virtual HWND hwnd() const = 0;
    virtual const canvas::CanvasLayout& layout() const = 0;
    // Whether the window is up. The controls of a hidden window are laid out once, as it shows:
    // a window built up control by control would otherwise place every one of them again at
    // each step, at a round trip to the system each.
    virtual bool onScreen() const = 0;
    // What the window shows under `area` (canvas coordinates: (0, 0) is layout().canvas()'s top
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
