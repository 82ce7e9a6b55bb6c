#pragma once
// A text box: an EDIT control holding a value the window works with; usually hidden, and then
// never made: it holds the value itself.
#include "platform/controls.h"
#include "platform/win32/child_control.h"

namespace platform::win32 {

class Win32TextBox final : public ChildControlBase<TextBox> {
public:
    Win32TextBox(CanvasHost& host, const ControlDesign& design, int id);
    void setText(const std::string& text) override;
    std::string text() const override;

private:
    void madeLate() override;

    std::string text_;  // until its window is made
};

}  // namespace platform::win32
