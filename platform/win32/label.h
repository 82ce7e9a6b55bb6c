#pragma once
// A caption drawn transparently over the window's background (window class "TavLabel").
#include <memory>

#include "platform/controls.h"
#include "platform/win32/canvas_host.h"
#include "platform/win32/message_target.h"

namespace platform::win32 {

class Win32Label final : public Label, public ChildControl, private MessageTarget {
public:
    Win32Label(CanvasHost& host, const ControlDesign& design, int id);
    ~Win32Label() override;

    void setVisible(bool visible) override;
    bool visible() const override;
    void setCaption(const std::string& caption) override;

    HWND hwnd() const override { return hwnd_; }
    int tabIndex() const override { return design_.tabIndex; }
    void relayout() override;

private:
    LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint(HDC dc);

    CanvasHost& host_;
    ControlDesign design_;
    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
    std::unique_ptr<Dib> surface_;
};

}  // namespace platform::win32
