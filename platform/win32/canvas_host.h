#pragma once
// What the controls of a window need from it: where the design lands and what lies beneath them.
#include <windows.h>

#include "platform/canvas_layout.h"
#include "platform/controls.h"
#include "platform/win32/dib.h"

namespace platform::win32 {

class CanvasHost {
public:
    virtual ~CanvasHost() = default;
    virtual HWND hwnd() const = 0;
    virtual const CanvasLayout& layout() const = 0;
    // The window's scaled background, window-sized, black outside the canvas.
    virtual const Dib& backdrop() const = 0;
    // The design changed the tab order or the set of controls.
    virtual void controlsChanged() = 0;
};

// A control placed on a window; it moves and rescales when the window's layout changes.
class ChildControl {
public:
    virtual ~ChildControl() = default;
    virtual HWND hwnd() const = 0;
    virtual int tabIndex() const = 0;
    virtual void relayout() = 0;
};

// A font for a design's FontSpec at the current scale; owned by the caller.
HFONT createDesignFont(const FontSpec& font, const CanvasLayout& layout);

}  // namespace platform::win32
