#pragma once
// A text box: an EDIT control holding a value the window works with; usually hidden.
#include "platform/controls.h"
#include "platform/win32/canvas_host.h"

namespace platform::win32 {

class Win32TextBox final : public TextBox, public ChildControl {
public:
    Win32TextBox(CanvasHost& host, const ControlDesign& design, int id);
    ~Win32TextBox() override;

    void setVisible(bool visible) override;
    bool visible() const override;
    void setText(const std::string& text) override;
    std::string text() const override;

    HWND hwnd() const override { return hwnd_; }
    int tabIndex() const override { return design_.tabIndex; }
    void relayout() override;

private:
    CanvasHost& host_;
    ControlDesign design_;
    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
};

}  // namespace platform::win32
