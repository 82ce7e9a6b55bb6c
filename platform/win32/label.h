#pragma once
// A caption drawn transparently over the window's background (the system's "Static" class).
#include "platform/controls.h"
#include "platform/win32/child_control.h"

namespace platform::win32 {

class Win32Label final : public ChildControlBase<Label>, private MessageTarget {
public:
    Win32Label(CanvasHost& host, const ControlDesign& design, int id);
    void setCaption(const std::string& caption) override;

private:
    LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace platform::win32
